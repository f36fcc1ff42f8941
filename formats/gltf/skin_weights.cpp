#include "formats/gltf/skin_weights.h"

#include <array>
#include <limits>

#include "formats/gltf/frame_math.h"

namespace gltf {
namespace {

struct Slot {
    std::uint32_t joint = 0;
    double weight = 0;
};

// A vertex's largest weights so far, largest first, and how many joints weigh it.
struct Kept {
    std::array<Slot, kWeightsPerVertex> slots{};
    std::uint32_t count = 0;

    // Joints come in the skin's order, so an equal weight stays behind those before it.
    void Add(std::uint32_t joint, double weight) {
        const std::uint32_t held = count < kWeightsPerVertex ? count : kWeightsPerVertex;
        ++count;
        std::uint32_t at = 0;
        while (at < held && !(weight > slots[at].weight)) ++at;
        if (at == kWeightsPerVertex) return;
        for (std::uint32_t i = (held < kWeightsPerVertex ? held : kWeightsPerVertex - 1); i > at; --i)
            slots[i] = slots[i - 1];
        slots[at] = {joint, weight};
    }
};

std::string PointCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " point is" : " points are"); }

}  // namespace

std::size_t NearestJoint(const modeler::Mesh& mesh, const Skeleton& skeleton, const Vec3& place) {
    std::size_t nearest = 0;
    double least = std::numeric_limits<double>::infinity();
    for (const Skeleton::Segment& segment : skeleton.segments) {
        const Vec3 a = mesh.FindPoint(segment.start)->position;
        const Vec3 along = Subtract(mesh.FindPoint(segment.tip)->position, a);
        const Vec3 to = Subtract(place, a);
        const double length = Dot(along, along);
        double t = length > 0 ? Dot(to, along) / length : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const Vec3 off = Subtract(to, Scale(along, t));
        const double distance = Dot(off, off);
        if (distance < least) {
            least = distance;
            nearest = segment.joint;
        }
    }
    return nearest;
}

VertexWeights WeighVertices(const modeler::Mesh& mesh, const Skeleton& skeleton,
                            std::span<const std::uint32_t> vertexOfPoint,
                            std::span<const std::uint32_t> pointOfVertex) {
    const std::size_t vertices = pointOfVertex.size();
    std::vector<Kept> kept(vertices);
    const modeler::Point* const first = mesh.Points().data();
    for (std::size_t joint = 0; joint < skeleton.joints.size(); ++joint) {
        const modeler::WeightMap* map = skeleton.joints[joint].weights;
        if (map == nullptr) continue;
        for (const modeler::Weight& entry : map->weights) {
            if (!(entry.weight > 0)) continue;
            const modeler::Point* point = mesh.FindPoint(entry.point);
            if (point == nullptr) continue;
            const std::uint32_t vertex = vertexOfPoint[std::size_t(point - first)];
            if (vertex != kNoVertex) kept[vertex].Add(std::uint32_t(joint), entry.weight);
        }
    }

    VertexWeights out;
    out.joints.assign(vertices * kWeightsPerVertex, 0);
    out.weights.assign(vertices * kWeightsPerVertex, 0.0f);
    std::size_t crowded = 0, unweighted = 0;
    for (std::size_t vertex = 0; vertex < vertices; ++vertex) {
        Kept& k = kept[vertex];
        if (k.count == 0) {
            k.slots[0] = {std::uint32_t(NearestJoint(mesh, skeleton, mesh.Points()[pointOfVertex[vertex]].position)),
                          1};
            k.count = 1;
            ++unweighted;
        }
        if (k.count > kWeightsPerVertex) ++crowded;
        const std::uint32_t held = k.count < kWeightsPerVertex ? k.count : kWeightsPerVertex;
        double sum = 0;
        for (std::uint32_t i = 0; i < held; ++i) sum += k.slots[i].weight;
        // The largest takes what the others leave of 1, so that the floats sum to 1 as nearly as
        // floats can.
        std::uint16_t* joints = &out.joints[vertex * kWeightsPerVertex];
        float* weights = &out.weights[vertex * kWeightsPerVertex];
        double rest = 0;
        for (std::uint32_t i = held; i-- > 1;) {
            weights[i] = float(k.slots[i].weight / sum);
            rest += double(weights[i]);
        }
        weights[0] = float(1 - rest);
        for (std::uint32_t i = 0; i < held; ++i) joints[i] = weights[i] > 0 ? std::uint16_t(k.slots[i].joint) : 0;
    }
    if (crowded > 0)
        out.notices.push_back(PointCount(crowded) +
                              " weighed by more than four joints: each keeps its four largest weights");
    if (unweighted > 0)
        out.notices.push_back(PointCount(unweighted) +
                              " weighed by no joint: each is bound wholly to the joint of the Ostrod nearest to it");
    return out;
}

}  // namespace gltf
