#include "formats/gltf/polygon_triangles.h"

#include <cmath>

namespace gltf {
namespace {

// Twice the signed area of the triangle a b c in the plane: above 0 when it turns to the left.
double Turn(const TriangulationScratch& s, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return (s.u[b] - s.u[a]) * (s.v[c] - s.v[a]) - (s.v[b] - s.v[a]) * (s.u[c] - s.u[a]);
}

bool SamePlace(const TriangulationScratch& s, std::uint32_t a, std::uint32_t b) {
    return s.u[a] == s.u[b] && s.v[a] == s.v[b];
}

// The corners flattened onto the plane across the normal's largest component, turned so that the
// polygon runs to the left (counter-clockwise) in it.
void Flatten(std::span<const Vec3> corners, TriangulationScratch& s) {
    const std::size_t n = corners.size();
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    // Across x the plane is (y, z), across y (z, x), across z (x, y): each turns left about its axis.
    int across = 2;
    double sign = nz;
    if (ax >= ay && ax >= az) across = 0, sign = nx;
    else if (ay >= az) across = 1, sign = ny;
    s.u.resize(n);
    s.v.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = corners[i];
        const double u = across == 0 ? p.y : across == 1 ? p.z : p.x;
        const double v = across == 0 ? p.z : across == 1 ? p.x : p.y;
        s.u[i] = sign < 0 ? v : u;
        s.v[i] = sign < 0 ? u : v;
    }
}

bool IsReflex(const TriangulationScratch& s, std::uint32_t at) { return Turn(s, s.previous[at], at, s.next[at]) <= 0; }

// a b c is an ear: it turns left, and no corner that turns the other way (the only ones that can
// lie in it) is inside it or on its edges, but for corners in the same place as one of its own.
bool IsEar(const TriangulationScratch& s, std::uint32_t b) {
    const std::uint32_t a = s.previous[b], c = s.next[b];
    if (Turn(s, a, b, c) <= 0) return false;
    for (std::uint32_t p = s.next[c]; p != a; p = s.next[p]) {
        if (!s.reflex[p] || SamePlace(s, p, a) || SamePlace(s, p, b) || SamePlace(s, p, c)) continue;
        if (Turn(s, a, b, p) >= 0 && Turn(s, b, c, p) >= 0 && Turn(s, c, a, p) >= 0) return false;
    }
    return true;
}

}  // namespace

void Triangulate(std::span<const Vec3> corners, TriangulationScratch& s, std::vector<std::uint32_t>& triangles) {
    const auto n = std::uint32_t(corners.size());
    if (n < 3) return;
    if (n == 3) {
        triangles.insert(triangles.end(), {0, 1, 2});
        return;
    }
    Flatten(corners, s);
    s.previous.resize(n);
    s.next.resize(n);
    s.reflex.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        s.previous[i] = (i + n - 1) % n;
        s.next[i] = (i + 1) % n;
    }
    for (std::uint32_t i = 0; i < n; ++i) s.reflex[i] = IsReflex(s, i) ? 1 : 0;
    std::uint32_t at = 0;
    std::uint32_t left = n;
    std::uint32_t tried = 0;  // corners tried since the last clip
    while (left > 3) {
        // Where no corner is an ear (the polygon crosses itself, or has no area) the next is clipped.
        if (!IsEar(s, at) && ++tried < left) {
            at = s.next[at];
            continue;
        }
        const std::uint32_t a = s.previous[at], c = s.next[at];
        triangles.insert(triangles.end(), {a, at, c});
        s.next[a] = c;
        s.previous[c] = a;
        s.reflex[a] = IsReflex(s, a) ? 1 : 0;
        s.reflex[c] = IsReflex(s, c) ? 1 : 0;
        --left;
        tried = 0;
        at = c;
    }
    triangles.insert(triangles.end(), {s.previous[at], at, s.next[at]});
}

}  // namespace gltf
