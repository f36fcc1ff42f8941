#include "formats/gltf/skin_weights.h"

#include <cstring>
#include <memory>
#include <optional>

#include "formats/gltf/nearest_ostrod.h"

namespace gltf {
namespace {

// A vertex's largest weights so far, largest first, and how many joints weigh it.
struct Kept {
    double weights[kWeightsPerVertex];
    std::uint16_t joints[kWeightsPerVertex];
    std::uint32_t count;

    // Joints come in the skin's order, so an equal weight stays behind those before it.
    void Add(std::uint16_t joint, double weight) {
        const std::uint32_t held = count < kWeightsPerVertex ? count : kWeightsPerVertex;
        ++count;
        std::uint32_t at = 0;
        while (at < held && !(weight > weights[at])) ++at;
        if (at == kWeightsPerVertex) return;
        for (std::uint32_t i = held < kWeightsPerVertex ? held : kWeightsPerVertex - 1; i > at; --i) {
            weights[i] = weights[i - 1];
            joints[i] = joints[i - 1];
        }
        weights[at] = weight;
        joints[at] = joint;
    }
};

std::string PointCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " point is" : " points are"); }

}  // namespace

template <typename JointIndex>
std::vector<std::string> WeighVertices(const modeler::Mesh& mesh, const Skeleton& skeleton,
                                       std::span<const std::uint32_t> vertexOfPoint,
                                       std::span<const std::uint32_t> pointOfVertex, char* joints, char* weights) {
    const std::size_t vertices = pointOfVertex.size();
    // Left as it comes: every field is set before it is read (count first, by Add).
    std::unique_ptr<Kept[]> kept(new Kept[vertices]);
    for (std::size_t v = 0; v < vertices; ++v) kept[v].count = 0;
    const modeler::Point* const first = mesh.Points().data();
    for (std::size_t joint = 0; joint < skeleton.joints.size(); ++joint) {
        const modeler::WeightMap* map = skeleton.joints[joint].weights;
        if (map == nullptr) continue;
        for (const modeler::Weight& entry : map->weights) {
            if (!(entry.weight > 0)) continue;
            const modeler::Point* point = mesh.FindPoint(entry.point);
            if (point == nullptr) continue;
            const std::uint32_t vertex = vertexOfPoint[std::size_t(point - first)];
            if (vertex != kNoVertex) kept[vertex].Add(std::uint16_t(joint), entry.weight);
        }
    }

    std::size_t crowded = 0, unweighted = 0;
    std::optional<NearestOstrod> nearest;  // made for the first point that no joint weighs
    for (std::size_t vertex = 0; vertex < vertices; ++vertex) {
        Kept& k = kept[vertex];
        if (k.count == 0) {
            if (!nearest) nearest.emplace(OstrodLines(mesh, skeleton));
            k.joints[0] = std::uint16_t(nearest->JointNear(mesh.Points()[pointOfVertex[vertex]].position));
            k.weights[0] = 1;
            k.count = 1;
            ++unweighted;
        }
        if (k.count > kWeightsPerVertex) ++crowded;
        const std::uint32_t held = k.count < kWeightsPerVertex ? k.count : kWeightsPerVertex;
        double sum = 0;
        for (std::uint32_t i = 0; i < held; ++i) sum += k.weights[i];
        // The largest takes what the others leave of 1, so that the floats sum to 1 as nearly as
        // floats can; a slot left over, or whose weight is too small for a float, is joint 0.
        float out[kWeightsPerVertex] = {0, 0, 0, 0};
        JointIndex ids[kWeightsPerVertex] = {0, 0, 0, 0};
        double rest = 0;
        for (std::uint32_t i = held; i-- > 1;) {
            out[i] = float(k.weights[i] / sum);
            rest += double(out[i]);
        }
        out[0] = float(1 - rest);
        for (std::uint32_t i = 0; i < held; ++i) ids[i] = out[i] > 0 ? JointIndex(k.joints[i]) : 0;
        std::memcpy(joints + vertex * sizeof ids, ids, sizeof ids);
        std::memcpy(weights + vertex * sizeof out, out, sizeof out);
    }
    std::vector<std::string> notices;
    if (crowded > 0)
        notices.push_back(PointCount(crowded) +
                          " weighed by more than four joints: each keeps its four largest weights");
    if (unweighted > 0)
        notices.push_back(PointCount(unweighted) +
                          " weighed by no joint: each is bound wholly to the joint of the Ostrod nearest to it");
    return notices;
}

template std::vector<std::string> WeighVertices<std::uint8_t>(const modeler::Mesh&, const Skeleton&,
                                                              std::span<const std::uint32_t>,
                                                              std::span<const std::uint32_t>, char*, char*);
template std::vector<std::string> WeighVertices<std::uint16_t>(const modeler::Mesh&, const Skeleton&,
                                                               std::span<const std::uint32_t>,
                                                               std::span<const std::uint32_t>, char*, char*);

}  // namespace gltf
