#!/usr/bin/env python3
"""Writes the glTF test rigs of this folder: small skinned characters whose numbers are known,
each showing one way a file may place or weigh its skin.

  python3 tests/support/rigs/make_rigs.py    # rewrites the .gltf and .glb files beside it

Every rig is bound where it stands: each joint's inverse bind matrix is the inverse of the
joint's world matrix in the file, so a skinned vertex is drawn exactly where its numbers put it,
in metres, +Y up. What differs is the node above the joints (the armature) and the node that
shows the mesh, whose transforms a skinned mesh does not take.

- armature-turned.glb: the armature node turned 90 degrees about X and scaled 0.01, the joints
  below it in centimetres along -Z, as a character converted from a centimetre file carries it.
  Hips at a height of 1, the body 1.82 tall.
- armature-moved.gltf: the armature node moved, turned 90 degrees about Z and scaled 0.5, and the
  node that shows the mesh moved as well.
- two-characters.gltf: two characters of one set of names (and a joint named "Hips.001" in the
  first), a joint that weighs nothing, vertices at one place with different weights (a seam: each
  box's corners at its joint and the corners of its parent's box there) and with the same
  weights, 0 and -0, and a vertex weighted by six joints, two of them in a second set of four.

The characters' joints: Hips, with three child joints (Spine, UpLeg.L, UpLeg.R); Spine > Head,
which ends at the node Head_end; each leg UpLeg > Leg > Foot, the foot pointing to the front
(+Z) and ending at no node. Each bone's Y axis points along it, as riggers' tools make bones.
The mesh is a box along each bone, from its joint to its tip: the corners at the tip weighted
wholly to the bone, those at the joint half to the bone and half to its parent joint.
"""
import base64
import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- rotations and rigid frames -----------------------------------------------------------------
# Quaternions as (x, y, z, w); matrices as rows of 4x4 lists.

def quat_axis(axis, degrees):
    half = math.radians(degrees) / 2
    s = math.sin(half)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_inv(q):
    return (-q[0], -q[1], -q[2], q[3])


def rotate(q, v):
    p = quat_mul(quat_mul(q, (v[0], v[1], v[2], 0.0)), quat_inv(q))
    return (p[0], p[1], p[2])


def trs_matrix(t=(0, 0, 0), r=(0, 0, 0, 1), s=1.0):
    x, y, z, w = r
    m = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), t[0]],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), t[1]],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), t[2]],
         [0, 0, 0, 1]]
    for row in range(3):
        for col in range(3):
            m[row][col] *= s
    return m


def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def column_major(m):
    return [m[r][c] for c in range(4) for r in range(4)]


class Frame:
    """A rigid frame: a rotation, then a move."""

    def __init__(self, t=(0, 0, 0), r=(0, 0, 0, 1)):
        self.t, self.r = tuple(t), tuple(r)

    def inverse(self):
        ri = quat_inv(self.r)
        back = rotate(ri, self.t)
        return Frame((-back[0], -back[1], -back[2]), ri)

    def then(self, inner):  # self after inner: self * inner
        moved = rotate(self.r, inner.t)
        return Frame((self.t[0] + moved[0], self.t[1] + moved[1], self.t[2] + moved[2]), quat_mul(self.r, inner.r))


class Placement:
    """A node's transform: move, rotation and one scale, as glTF keeps them."""

    def __init__(self, t=(0, 0, 0), r=(0, 0, 0, 1), s=1.0):
        self.t, self.r, self.s = tuple(t), tuple(r), s

    def matrix(self):
        return trs_matrix(self.t, self.r, self.s)

    def inverse_point(self, p):
        q = (p[0] - self.t[0], p[1] - self.t[1], p[2] - self.t[2])
        q = rotate(quat_inv(self.r), q)
        return (q[0] / self.s, q[1] / self.s, q[2] / self.s)

    def node(self):
        node = {}
        if self.t != (0, 0, 0):
            node["translation"] = list(self.t)
        if self.r != (0, 0, 0, 1):
            node["rotation"] = list(self.r)
        if self.s != 1.0:
            node["scale"] = [self.s] * 3
        return node


# ---- the characters ---------------------------------------------------------------------------

UP = (0, 0, 0, 1)
DOWN = quat_axis((0, 0, 1), 180)                     # the bone's Y axis along -Y
FORWARD = quat_axis((1, 0, 0), 90)                   # along +Z
TWISTED = quat_axis((0, 1, 0), 30)                   # up, turned about itself
BENT = quat_mul(DOWN, quat_axis((1, 0, 0), -10))     # down, bent forward a little


def character(joints_extra=(), aside=0.0):
    """The joints as (name, parent index, head in metres, world rotation) and the end nodes as
    (name, joint index, place), the character standing `aside` metres along X."""
    joints = [
        ("Hips", -1, (0.0, 1.0, 0.0), UP),
        ("Spine", 0, (0.0, 1.3, 0.0), UP),
        ("Head", 1, (0.0, 1.6, 0.0), TWISTED),
        ("UpLeg.L", 0, (0.1, 0.95, 0.0), DOWN),
        ("Leg.L", 3, (0.1, 0.5, 0.0), BENT),
        ("Foot.L", 4, (0.1, 0.08, 0.0), FORWARD),
        ("UpLeg.R", 0, (-0.1, 0.95, 0.0), DOWN),
        ("Leg.R", 6, (-0.1, 0.5, 0.0), BENT),
        ("Foot.R", 7, (-0.1, 0.08, 0.0), FORWARD),
    ] + list(joints_extra)
    ends = [("Head_end", 2, (0.0, 1.82, 0.0))]
    moved = lambda p: (p[0] + aside, p[1], p[2])
    return [(n, parent, moved(h), r) for n, parent, h, r in joints], [(n, j, moved(p)) for n, j, p in ends]


def tips(joints, ends):
    """Each bone's tip: its first child joint, its end node, or 0.15 along its own Y axis."""
    out = []
    for j, (_, _, head, r) in enumerate(joints):
        child = next((c for c, joint in enumerate(joints) if joint[1] == j), None)
        end = next((e for e in ends if e[1] == j), None)
        if child is not None:
            out.append(joints[child][2])
        elif end is not None:
            out.append(end[2])
        else:
            axis = rotate(r, (0, 0.15, 0))
            out.append((head[0] + axis[0], head[1] + axis[1], head[2] + axis[2]))
    return out


def boxes(joints, ends, width=0.08, skip=()):
    """The skin: per bone, the eight corners of a box from its joint to its tip (sideways by
    `width` either way, across the bone), twelve triangles, and each corner's weights."""
    positions, weights, triangles = [], [], []
    for j, ((_, parent, head, r), tip) in enumerate(zip(joints, tips(joints, ends))):
        if j in skip:
            continue
        side = rotate(r, (width, 0, 0))
        depth = rotate(r, (0, 0, width))
        first = len(positions)
        for end, at in enumerate((head, tip)):
            for a in (-1, 1):
                for b in (-1, 1):
                    positions.append(tuple(at[k] + a * side[k] + b * depth[k] for k in range(3)))
                    weights.append({j: 1.0} if end == 1 or parent < 0 else {j: 0.5, parent: 0.5})
        for quad in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
            a, b, c, d = (first + q for q in quad)
            triangles += [(a, b, c), (a, c, d)]
    return positions, weights, triangles


# ---- glTF -------------------------------------------------------------------------------------

class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "OstrodTree test rigs"},
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "skins": [],
                    "accessors": [], "bufferViews": [], "buffers": []}
        self.data = bytearray()

    def node(self, entry, parent=None):
        self.doc["nodes"].append(entry)
        index = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(index)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(index)
        return index

    def accessor(self, fmt, values, component, kind, target=None, bounds=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        for value in values:
            self.data += struct.pack("<" + fmt, *value)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.doc["bufferViews"].append(view)
        accessor = {"bufferView": len(self.doc["bufferViews"]) - 1, "componentType": component,
                    "count": len(values), "type": kind}
        if bounds:
            accessor["min"] = [min(v[k] for v in values) for k in range(len(values[0]))]
            accessor["max"] = [max(v[k] for v in values) for k in range(len(values[0]))]
        self.doc["accessors"].append(accessor)
        return len(self.doc["accessors"]) - 1

    def finish(self, uri=None):
        while len(self.data) % 4:
            self.data.append(0)
        buffer = {"byteLength": len(self.data)}
        if uri is not None:
            buffer["uri"] = uri
        self.doc["buffers"] = [buffer]
        return self.doc

    def write_gltf(self, path):
        uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(self.data)).decode()
        with open(path, "w") as out:
            json.dump(self.finish(uri), out, indent=1)
            out.write("\n")

    def write_glb(self, path):
        text = json.dumps(self.finish(), separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        body = bytes(self.data)
        with open(path, "wb") as out:
            out.write(struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(body)))
            out.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
            out.write(struct.pack("<II", len(body), 0x004E4942) + body)


def add_character(gltf, joints, ends, armature, mesh_place=Placement(), name="Body", extra_vertices=(), skip=()):
    """The character under an armature node placed by `armature`, its mesh in a node of its own
    below the armature, placed by `mesh_place` (which a skinned mesh does not take); no box for the
    joints in `skip`, and the extra vertices (place, weights by joint index) after the boxes'."""
    top = gltf.node(dict(name=name + "Armature", **armature.node()))
    inner = [Frame(armature.inverse_point(head), quat_mul(quat_inv(armature.r), r)) for _, _, head, r in joints]
    nodes = []
    for j, (joint_name, parent, _, _) in enumerate(joints):
        local = inner[j] if parent < 0 else inner[parent].inverse().then(inner[j])
        entry = {"name": joint_name}
        entry.update(Placement(local.t, local.r).node())
        nodes.append(gltf.node(entry, top if parent < 0 else nodes[parent]))
    for end_name, j, place in ends:
        at = inner[j].inverse().then(Frame(armature.inverse_point(place))).t
        gltf.node({"name": end_name, "translation": list(at)}, nodes[j])
    positions, weights, triangles = boxes(joints, ends, skip=skip)
    for position, weight in extra_vertices:
        positions.append(position)
        weights.append(weight)
    slots = []
    for weight in weights:
        pairs = sorted(weight.items(), key=lambda p: -p[1]) + [(0, 0.0)] * 8
        slots.append(pairs[:8])
    attributes = {
        "POSITION": gltf.accessor("3f", positions, 5126, "VEC3", 34962, bounds=True),
        "JOINTS_0": gltf.accessor("4H", [[p[0] for p in s[:4]] for s in slots], 5123, "VEC4", 34962),
        "WEIGHTS_0": gltf.accessor("4f", [[p[1] for p in s[:4]] for s in slots], 5126, "VEC4", 34962),
    }
    if any(len(w) > 4 for w in weights):
        attributes["JOINTS_1"] = gltf.accessor("4H", [[p[0] for p in s[4:]] for s in slots], 5123, "VEC4", 34962)
        attributes["WEIGHTS_1"] = gltf.accessor("4f", [[p[1] for p in s[4:]] for s in slots], 5126, "VEC4", 34962)
    indices = gltf.accessor("3H", triangles, 5123, "SCALAR", 34963)
    gltf.doc["accessors"][indices]["count"] *= 3
    gltf.doc["meshes"].append({"name": name, "primitives": [{"attributes": attributes, "indices": indices}]})
    # The inverse of each joint's world matrix, the armature's scale taken along: the joint's
    # world matrix is its head, its rotation and that scale.
    inverse_binds = []
    for _, _, head, r in joints:
        unmove = trs_matrix(tuple(-c for c in rotate(quat_inv(r), head)), quat_inv(r))
        inverse_binds.append(column_major(mat_mul(trs_matrix(s=1 / armature.s), unmove)))
    skin = {"joints": nodes, "inverseBindMatrices": gltf.accessor("16f", inverse_binds, 5126, "MAT4")}
    gltf.doc["skins"].append(skin)
    gltf.node(dict(name=name, mesh=len(gltf.doc["meshes"]) - 1, skin=len(gltf.doc["skins"]) - 1,
                   **mesh_place.node()), top)


def main():
    joints, ends = character()

    turned = Gltf()
    add_character(turned, joints, ends, Placement(r=quat_axis((1, 0, 0), 90), s=0.01))
    turned.write_glb(os.path.join(HERE, "armature-turned.glb"))

    moved = Gltf()
    add_character(moved, joints, ends, Placement((2.0, 0.5, -1.0), quat_axis((0, 0, 1), 90), 0.5),
                  Placement((0.0, 3.0, 0.0)))
    moved.write_gltf(os.path.join(HERE, "armature-moved.gltf"))

    # The first character has a joint named "Hips.001" below its Hips, and one below its Head that
    # weighs nothing; the second stands a metre and a half to the side. Extra vertices of the
    # first: two at one place of one weight, two at 0 and -0 of one weight, and one weighted by
    # six joints (the two smallest in the second set).
    first, first_ends = character(joints_extra=[("Hips.001", 0, (0.0, 1.1, 0.1), UP),
                                                ("Spare", 2, (0.0, 1.7, 0.0), UP)])
    extra = [((0.5, 0.5, 0.5), {0: 1.0}), ((0.5, 0.5, 0.5), {0: 1.0}),
             ((0.0, 0.6, 0.5), {1: 1.0}), ((-0.0, 0.6, 0.5), {1: 1.0}),
             ((0.5, 0.7, 0.5), {0: 0.3, 1: 0.2, 2: 0.15, 3: 0.15, 6: 0.125, 4: 0.075})]
    two = Gltf()
    add_character(two, first, first_ends, Placement(), name="First", extra_vertices=extra, skip=(10,))
    second, second_ends = character(aside=1.5)
    add_character(two, second, second_ends, Placement((1.5, 0.0, 0.0)), name="Second")
    two.write_gltf(os.path.join(HERE, "two-characters.gltf"))


if __name__ == "__main__":
    main()
