#include "bench/bench_mesh.h"

#include <algorithm>
#include <unordered_map>

namespace bench {
namespace {

constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");
constexpr TagType kWeightMap = TagMake("BNWT");
constexpr int kTrianglePoints = 3;

// The model's points lie on a gentle spiral, so that no two share a position.
Vec3 ModelPoint(int i) { return Vec3{double(i % 97), double(i / 97), double(i % 13) * 0.5}; }

void AddOstrod(BenchMesh& out, PointId start, PointId tip, int number) {
    const std::string name = "Ostrod " + std::to_string(number);
    out.ostrods.push_back(out.mesh.AddPolygon(kBone, {start, tip}, {{kBone, name}, {kWeightMap, name + " map"}}));
}

}  // namespace

BenchMesh MakeBenchMesh(int ostrods, int others) {
    BenchMesh out;
    out.others = others;
    std::vector<PointId> points;
    for (int i = 0; i < others; ++i) points.push_back(out.mesh.AddPoint(ModelPoint(i)));
    for (int i = 0; i < others; ++i) {
        std::vector<PointId> corners;
        for (int k = 0; k < kTrianglePoints; ++k) corners.push_back(points[std::size_t((i + k) % others)]);
        out.mesh.AddPolygon(kFace, corners);
    }
    if (ostrods <= 0) return out;
    const PointId rootStart = out.mesh.AddPoint(Vec3{0, -1, 0});
    const PointId rootTip = out.mesh.AddPoint(Vec3{0, 0, 0});
    AddOstrod(out, rootStart, rootTip, 1);
    PointId previous = rootTip;
    for (int n = 1; n < ostrods; ++n) {
        const int inChain = (n - 1) % kChainLength;
        if (inChain == 0) previous = rootTip;
        const PointId tip = out.mesh.AddPoint(Vec3{double(n / kChainLength), double(inChain + 1), 0});
        AddOstrod(out, previous, tip, n + 1);
        if (inChain == 0) out.chainHeads.push_back(out.ostrods.back());
        previous = tip;
    }
    return out;
}

ScanNeed BuildNeed(const modeler::Mesh& mesh) {
    const std::vector<modeler::Polygon>& polygons = mesh.Polygons();
    const double total = double(polygons.size());
    if (polygons.empty()) return {2, 0, 0, 0};
    // Where each tip is first found: the parent search for a start point ends there.
    std::unordered_map<PointId, std::size_t> firstTip;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].type == kBone && polygons[i].points.size() >= 2) firstTip.try_emplace(polygons[i].points[1], i);
    }
    double visits = 2 * total;
    for (const modeler::Polygon& polygon : polygons) {
        if (polygon.type != kBone || polygon.points.empty()) continue;
        const auto found = firstTip.find(polygon.points[0]);
        visits += found != firstTip.end() ? double(found->second + 1) : total;
    }
    return {visits / total, 0, total, 0};
}

ScanNeed FreePointNeed(const modeler::Mesh& mesh) {
    const std::vector<modeler::Polygon>& polygons = mesh.Polygons();
    const double total = double(polygons.size());
    if (polygons.empty()) return {0, 1, 0, 0};
    std::unordered_map<PointId, std::size_t> firstUse;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        for (PointId point : polygons[i].points) firstUse.try_emplace(point, i);
    }
    double visits = 0;
    for (const modeler::Point& point : mesh.Points()) {
        const auto found = firstUse.find(point.id);
        visits += found != firstUse.end() ? double(found->second + 1) : total;
    }
    return {0, 1, 0, visits / total};
}

ScanNeed operator+(ScanNeed a, ScanNeed b) {
    return {a.polygonScans + b.polygonScans, a.pointScans + b.pointScans, a.nodeWalks + b.nodeWalks,
            a.useScans + b.useScans};
}

}  // namespace bench
