"""Writes the FBX test rigs of this folder with Blender, as a rigger's tool makes them:

  blender -b --python tests/support/rigs/make_fbx.py    # Blender 3.4; after make_rigs.py

- armature-turned.fbx, armature-moved.fbx: the glTF rigs of the same names opened in Blender and
  saved as FBX as Blender saves it unless told otherwise: centimetres, +Y up, -Z forward.
- armature-turned-zup.fbx: the same in Blender's own axes, +Z up and +Y forward.
- armature-turned-metres.fbx: the same in metres, its armature scaled by 0.01 (Blender's
  "FBX Units Scale").
- many-weights.fbx: a chain of six bones over a strip whose first vertex each of them weighs
  (0.3, 0.2, 0.15, 0.15, 0.125, 0.075), made in Blender itself: more weights on a point than the
  four glTF keeps.
- prop.fbx, prop-zup.fbx: a box and nothing else, no armature, from (0.1, 0.2, 0) to (0.6, 0.5,
  0.4) metres in Blender's axes, saved in centimetres with +Y up and -Z forward, and in
  centimetres in Blender's own +Z up and +Y forward: a model whose unit and axes no joint carries.

Blender 3.4's importers want two mends under Python 3.11: numpy.bool, and files opened "rU".
"""
import builtins
import os
import sys

import bpy
import numpy

if not hasattr(numpy, "bool"):
    numpy.bool = bool
_open = builtins.open
builtins.open = lambda file, mode="r", *args, **kwargs: _open(file, mode.replace("U", ""), *args, **kwargs)

HERE = os.path.dirname(os.path.abspath(__file__))


def empty():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def save(name, **options):
    bpy.ops.export_scene.fbx(filepath=os.path.join(HERE, name), **options)


def converted(source, target, **options):
    empty()
    bpy.ops.import_scene.gltf(filepath=os.path.join(HERE, source))
    save(target, **options)


def many_weights():
    empty()
    armature = bpy.data.armatures.new("Chain")
    rig = bpy.data.objects.new("Chain", armature)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    parent = None
    names = []
    for b in range(6):
        bone = armature.edit_bones.new("Link%d" % b)
        bone.head = (0.0, 0.0, 0.2 * b)
        bone.tail = (0.0, 0.0, 0.2 * (b + 1))
        bone.parent = parent
        bone.use_connect = parent is not None
        parent = bone
        names.append(bone.name)
    bpy.ops.object.mode_set(mode="OBJECT")
    # A strip beside the chain: two vertices at each bone's head, and the first vertex weighted by
    # every bone; each other vertex wholly by the bone at its height.
    vertices = []
    faces = []
    for b in range(7):
        vertices += [(-0.05, 0.0, 0.2 * b), (0.05, 0.0, 0.2 * b)]
        if b > 0:
            faces.append((2 * b - 2, 2 * b - 1, 2 * b + 1, 2 * b))
    mesh = bpy.data.meshes.new("Strip")
    mesh.from_pydata(vertices, [], faces)
    strip = bpy.data.objects.new("Strip", mesh)
    bpy.context.scene.collection.objects.link(strip)
    strip.parent = rig
    strip.modifiers.new("Chain", "ARMATURE").object = rig
    groups = [strip.vertex_groups.new(name=name) for name in names]
    for b, weight in enumerate((0.3, 0.2, 0.15, 0.15, 0.125, 0.075)):
        groups[b].add([0], weight, "REPLACE")
    for v in range(1, len(vertices)):
        groups[min(v // 2, 5)].add([v], 1.0, "REPLACE")
    save("many-weights.fbx")


def prop():
    empty()
    least, most = (0.1, 0.2, 0.0), (0.6, 0.5, 0.4)
    vertices = [tuple((most if corner >> axis & 1 else least)[axis] for axis in range(3)) for corner in range(8)]
    # Each side's corners in turn, facing out.
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    mesh = bpy.data.meshes.new("Crate")
    mesh.from_pydata(vertices, [], faces)
    bpy.context.scene.collection.objects.link(bpy.data.objects.new("Crate", mesh))
    save("prop.fbx")
    save("prop-zup.fbx", axis_up="Z", axis_forward="Y")


converted("armature-turned.glb", "armature-turned.fbx")
converted("armature-turned.glb", "armature-turned-zup.fbx", axis_up="Z", axis_forward="Y")
converted("armature-turned.glb", "armature-turned-metres.fbx", apply_scale_options="FBX_SCALE_UNITS")
converted("armature-moved.gltf", "armature-moved.fbx")
many_weights()
prop()
sys.exit(0)
