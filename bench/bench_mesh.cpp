/*
 * Builds the benchmarks' meshes with plain AddPoint and AddPolygon calls, each from its arguments
 * alone. An Ostrod is a polygon of two points, start and tip, and a child hangs below its parent
 * by starting at the very PointId the parent ends in, not merely at the same position. The order
 * of the calls matters: body or model goes in before the skeleton, and MakeSkinnedCharacter finds
 * the parts of MakeCharacter's mesh again by their places in that order.
 */
#include "bench/bench_mesh.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "plugin/abi/ostrod_vocabulary.h"

namespace bench {
namespace {

constexpr TagType kFace = TagMake("FACE");
constexpr int kTrianglePoints = 3;
// A character's body is rows of squares of two triangles: 250 columns of squares for 100,000
// triangles (200 rows, over 50,451 points), 500 for 1,000,000 (1,000 rows, over 501,501 points).
int BodyColumns(int triangles) { return triangles >= 1'000'000 ? 500 : 250; }

// The model's points lie on a gentle spiral, so that no two share a position.
Vec3 ModelPoint(int i) {
    // Row and column together give back i, which keeps positions distinct: i = 100 lands at (3, 1,
    // 4.5).
    const int turn = i / 97;
    return Vec3{double(i % 97), double(turn), double(i % 13) * 0.5};
}

void AddOstrod(BenchMesh& out, PointId start, PointId tip, int number) {
    const std::string name = "Ostrod " + std::to_string(number);
    // Ids are kept in the order of creation, so front() is the root and back() the last Ostrod
    // made.
    out.ostrods.push_back(
        out.mesh.AddPolygon(kOstrodType, {start, tip}, {{kNameTag, name}, {kWeightMapTag, name + " map"}}));
}

}  // namespace

BenchMesh MakeBenchMesh(int ostrods, int others, ModelOrder order) {
    BenchMesh out;
    out.others = others;
    std::vector<PointId> points;
    for (int i = 0; i < others; ++i) points.push_back(out.mesh.AddPoint(ModelPoint(i)));
    std::vector<int> triangles;
    for (int i = 0; i < others; ++i) triangles.push_back(i);
    // The seed is fixed so that runs compare; another standard library may still shuffle
    // differently. Only the triangles move, the points keep their order.
    if (order == ModelOrder::Scrambled) std::shuffle(triangles.begin(), triangles.end(), std::mt19937(20261221));
    for (int i : triangles) {
        std::vector<PointId> corners;
        // The wrap closes the strip: with 1,000 points triangle 999 takes points 999, 0 and 1.
        // From three points up, each point is thus in three triangles and none is free.
        for (int k = 0; k < kTrianglePoints; ++k) corners.push_back(points[std::size_t((i + k) % others)]);
        out.mesh.AddPolygon(kFace, corners);
    }
    // Without a skeleton, ostrods and chainHeads stay empty, so a caller must not take front() or
    // back() of them.
    if (ostrods <= 0) return out;
    const PointId rootStart = out.mesh.AddPoint(Vec3{0, -1, 0});
    const PointId rootTip = out.mesh.AddPoint(Vec3{0, 0, 0});
    AddOstrod(out, rootStart, rootTip, 1);
    PointId previous = rootTip;
    for (int n = 1; n < ostrods; ++n) {
        const int inChain = (n - 1) % kChainLength;
        // A new chain starts again from the root: the heads are "Ostrod 2", "Ostrod 52" and so on,
        // so a second chain needs at least 52 Ostrods.
        if (inChain == 0) previous = rootTip;
        const int chain = n / kChainLength;
        const PointId tip = out.mesh.AddPoint(Vec3{double(chain), double(inChain + 1), 0});
        AddOstrod(out, previous, tip, n + 1);
        if (inChain == 0) out.chainHeads.push_back(out.ostrods.back());
        previous = tip;
    }
    return out;
}

// Rows of columns + 1 points, each square of four split into two triangles.
modeler::Mesh MakeCharacter(int rigOstrods, int triangles) {
    const int columns = BodyColumns(triangles);
    // The division drops a remainder, so triangles should be a multiple of 2 * columns; otherwise
    // the body has fewer than asked for, and MakeSkinnedCharacter's polygon places no longer fit.
    const int rows = triangles / (2 * columns);
    modeler::Mesh mesh;
    const auto count = [](int n) { return static_cast<std::size_t>(n); };
    mesh.MakeRoom(count(rows + 1) * count(columns + 1) + count(rigOstrods) + 2, count(triangles + rigOstrods + 1),
                  3 * count(triangles) + 2 * count(rigOstrods) + 2);
    std::vector<PointId> body;
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column)
            body.push_back(mesh.AddPoint(Vec3{double(column), double(row), double((row * column) % 7) * 0.1}));
    }
    // Points lie row by row, columns + 1 to a row: with 250 columns, row 1 starts at place 251.
    const auto at = [&](int row, int column) { return body[count(row) * count(columns + 1) + count(column)]; };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Both triangles share the diagonal and run around the square the same way.
            mesh.AddPolygon(kFace, {at(row, column), at(row, column + 1), at(row + 1, column)});
            mesh.AddPolygon(kFace, {at(row, column + 1), at(row + 1, column + 1), at(row + 1, column)});
        }
    }
    const PointId rootTip = mesh.AddPoint(Vec3{0, 0, -1});
    mesh.AddPolygon(kOstrodType, {mesh.AddPoint(Vec3{0, 0, -2}), rootTip}, {{kNameTag, "Ostrod 1"}});
    PointId previous = rootTip;
    for (int n = 1; n < rigOstrods; ++n) {
        const int inLimb = (n - 1) % kLimbLength;
        if (inLimb == 0) previous = rootTip;
        const int limb = n / kLimbLength;
        const PointId tip = mesh.AddPoint(Vec3{double(limb), double(inLimb + 1), -1});
        mesh.AddPolygon(kOstrodType, {previous, tip}, {{kNameTag, "Ostrod " + std::to_string(n + 1)}});
        previous = tip;
    }
    mesh.AddPolygon(kOstrodType, {mesh.AddPoint(Vec3{-5, 0, 0}), mesh.AddPoint(Vec3{-5, 1, 0})},
                    {{kNameTag, kPropName}});
    return mesh;
}

modeler::Mesh MakeSkinnedCharacter(int rigOstrods, int triangles) {
    modeler::Mesh mesh = MakeCharacter(rigOstrods, triangles);
    const auto rig = std::size_t(rigOstrods);
    // Besides the body there are the root's two points, one tip for each further Ostrod and the
    // prop's two: rig + 3. For a rig of 60, 50,514 - 63 = 50,451. The rig needs at least one
    // Ostrod, as the points are dealt out modulo rig.
    const std::size_t bodyPoints = mesh.Points().size() - rig - 3;
    std::vector<std::vector<modeler::Weight>> maps(rig);
    for (std::size_t p = 0; p < bodyPoints; ++p) {
        const PointId point = mesh.Points()[p].id;
        // With 60 Ostrods, point 59 gives 0.6 to map 59 and 0.4 to map 0; each point's weights add
        // up to 1.
        maps[p % rig].push_back({point, 0.6});
        maps[(p + 1) % rig].push_back({point, 0.4});
    }
    for (int n = 0; n < rigOstrods; ++n) {
        const std::string name = "Ostrod " + std::to_string(n + 1);
        // The triangles fill the first places, so Ostrod n + 1 is at triangles + n. The prop,
        // added last, gets no map.
        mesh.SetPolygonTag(std::size_t(triangles) + std::size_t(n), kWeightMapTag, name);
        mesh.AddWeightMap({name, std::move(maps[std::size_t(n)])});
    }
    return mesh;
}

modeler::Mesh MakeOstrodLine(int ostrods, bool chained) {
    modeler::Mesh mesh;
    const double y = chained ? 0 : 1;  // unlinked, each tip lies above the next start
    PointId tip = 0;
    for (int n = 0; n < ostrods; ++n) {
        // Chained, N Ostrods share N + 1 points; unlinked, they use 2N.
        const PointId start = chained && n > 0 ? tip : mesh.AddPoint(Vec3{double(n), 0, 0});
        tip = mesh.AddPoint(Vec3{double(n + 1), y, 0});
        mesh.AddPolygon(kOstrodType, {start, tip});
    }
    return mesh;
}

modeler::Mesh MakeRig(RigShape shape, int ostrods) {
    constexpr int kChildren = 3;
    modeler::Mesh mesh;
    std::vector<PointId> tips;
    tips.reserve(std::size_t(ostrods));
    for (int n = 0; n < ostrods; ++n) {
        // The parent's number is always below n, so its tip is already in tips. Ternary puts 1 to
        // 3 below 0 and 4 to 6 below 1.
        const int parent = n == 0                     ? -1
                           : shape == RigShape::Chain ? n - 1
                           : shape == RigShape::Wide  ? 0
                                                      : (n - 1) / kChildren;
        const PointId start = parent < 0 ? mesh.AddPoint(Vec3{0, -1, 0}) : tips[std::size_t(parent)];
        tips.push_back(mesh.AddPoint(Vec3{double(n % 101), std::floor(n / 101.0), double(n % 7)}));
        const std::string name = "Ostrod " + std::to_string(n + 1);
        mesh.AddPolygon(kOstrodType, {start, tips.back()}, {{kNameTag, name}, {kWeightMapTag, name + " map"}});
        mesh.AddWeightMap({name + " map", {{tips.back(), 1.0}}});
    }
    return mesh;
}

// Adds kind by kind: a build with a free-point pass needs {2, 1}.
ScanNeed operator+(ScanNeed a, ScanNeed b) { return {a.polygonScans + b.polygonScans, a.pointScans + b.pointScans}; }

}  // namespace bench
