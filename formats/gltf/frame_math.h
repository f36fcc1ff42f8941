// The arithmetic of joint frames: rotations kept as unit quaternions, turned into vectors and
// matrices with + - * / and sqrt alone, so that every build of the program (whose maths libraries
// may round sin, cos or atan differently) computes the same bits from the same tags.
#pragma once

#include <array>
#include <cmath>

#include "formats/rig/rig_frame.h"
#include "plugin/abi/mesh_edit.h"

namespace gltf {

using rig::Quaternion;

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(const Vec3& v, double by) { return {v.x * by, v.y * by, v.z * by}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Of length 1 to the double's precision; a quaternion of no length is no rotation.
inline Quaternion Normalized(const Quaternion& q) {
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0)) return {};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// a then b read right to left: the rotation b, then a.
inline Quaternion Product(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quaternion Conjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

// v turned by the unit quaternion q: v + 2w (u x v) + 2 u x (u x v), u the vector part.
inline Vec3 Rotate(const Quaternion& q, const Vec3& v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Scale(Cross(u, v), 2);
    return Add(Add(v, Scale(t, q.w)), Cross(u, t));
}

// The rotation's matrix, rows of columns: m[r][c].
using Matrix3 = std::array<std::array<double, 3>, 3>;
inline Matrix3 RotationMatrix(const Quaternion& q) {
    const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

}  // namespace gltf
