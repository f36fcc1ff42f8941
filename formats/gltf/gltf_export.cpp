/*
 * Turns a mesh with Ostrod polygons into glTF in two stages: a plan that measures and checks, then
 * the writing. MakePlan finds the skeleton, numbers the vertices, works out the joint frames and
 * sizes the buffer. FillBuffer then writes the bytes view by view and returns the accessor indices
 * that Document names in the JSON, so the buffer has to be filled before the document is composed.
 * Node numbers are stored nowhere: WriteNodes and Document both derive them from one order
 * (joints, ends, armature, mesh node) and must change together.
 */
#include "formats/gltf/gltf_export.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "formats/gltf/frame_math.h"
#include "formats/gltf/json_text.h"
#include "formats/gltf/polygon_triangles.h"
#include "formats/gltf/rig_skeleton.h"
#include "formats/gltf/skin_weights.h"
#include "plugin/abi/ostrod_vocabulary.h"

namespace gltf {
namespace {

constexpr const char* kGenerator = "OstrodTree";
constexpr const char* kRestPose = "Rest pose";

// The buffer is written as this machine holds its numbers: glTF's order, little-endian.
static_assert(std::endian::native == std::endian::little, "glTF's buffers are little-endian");

// The binary container's words.
constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kGlbVersion = 2;
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr std::uint64_t kGlbHeaderBytes = 12, kChunkHeaderBytes = 8;
// The container states its whole length in one 32-bit word, which sets this limit.
constexpr std::uint64_t kMostGlbBytes = std::numeric_limits<std::uint32_t>::max();

// glTF's codes.
constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;
constexpr int kTriangles = 4;
// Vertices that 16-bit indices still number: the last value, 65,535, restarts a strip instead.
constexpr std::size_t kMostShortIndexed = 65535;
constexpr std::size_t kMostByteJoints = 256;  // joints that 8-bit joint indices still reach
constexpr std::size_t kMatrixFloats = 16;

// Rounds up to a multiple of four: 13 becomes 16, while 12 stays 12.
std::size_t Padded(std::size_t bytes) { return (bytes + 3) & ~std::size_t(3); }

// The file's space: metres, +Y up, +Z to the front.
struct FileSpace {
    double metres = 1;
    Quaternion turn;
    Vec3 Place(const Vec3& p) const { return Rotate(turn, Scale(p, metres)); }
};

// A value too large for a float turns infinite when narrowed, so 1e39 fails here, as do NaN and
// infinity themselves. A value too small to hold merely rounds towards zero and passes.
bool FitsFloat(double value) { return std::isfinite(float(value)); }
bool FitsFloat(const Vec3& v) { return FitsFloat(v.x) && FitsFloat(v.y) && FitsFloat(v.z); }

[[noreturn]] void RefuseRange(const std::string& what, const Vec3& place) {
    throw problems::ProblemError(what + " is at " + modeler::FormatPosition(place) +
                                 " in metres: beyond the range of a 32-bit float (about 3.4e38), in which glTF "
                                 "holds every coordinate");
}

// A joint's frame in the file, and its node's transform below its parent.
struct JointFrame {
    // The head and the turn are in the file's space, not the parent's: the inverse bind matrices
    // are made from them, while offset and localTurn go to the node or its animation.
    Vec3 head{};
    Quaternion turn;
    Vec3 offset{};  // from the parent's head, in the parent's axes
    Quaternion localTurn;
};

// The bytes of the buffer the plan makes, laid out before any is written.
struct Layout {
    std::size_t positions = 0, joints = 0, weights = 0, indices = 0, matrices = 0, animation = 0;
    bool shortIndices = false, byteJoints = false;
    // The first operand is widened so that the whole sum is done in 64 bits, whatever the size of
    // std::size_t.
    std::uint64_t Total() const { return std::uint64_t(positions) + joints + weights + indices + matrices + animation; }
};

// Everything the file is made of that can refuse it: worked out, and checked, before a byte of it
// is written.
struct Plan {
    Skeleton skeleton;
    // Runs parallel to skeleton.joints, as endOffsets does to skeleton.ends.
    std::vector<JointFrame> frames;
    std::vector<Vec3> endOffsets;  // each end's tip from its joint's head, in the joint's axes
    // Indexed by a point's place in mesh.Points(); kNoVertex marks a point that no face uses.
    // pointOfVertex is the way back.
    std::vector<std::uint32_t> vertexOfPoint;
    std::vector<std::uint32_t> pointOfVertex;
    FileSpace space;
    // Kept as floats so that the bounds equal the stored coordinates exactly. Without vertices
    // they stay at infinity, and FillBuffer then does not read them.
    std::array<float, 3> least{}, most{};  // of the vertices' coordinates, in the file's space
    std::size_t triangles = 0;
    std::size_t leftOut = 0;  // polygons of fewer than three points
    std::vector<std::string> notices;
    Layout layout;

    // Both answers depend on the triangle count, so they hold only once PlanVertices has run. At
    // most one of them is true, and neither is for a mesh without joints.
    bool Skinned() const { return triangles > 0 && !skeleton.joints.empty(); }
    bool Animated() const { return triangles == 0 && !skeleton.joints.empty(); }
};

// Has to choose the same polygons as PlanVertices counts, or the indices written would not match
// the room made for them.
bool IsFace(const modeler::Polygon& polygon) { return polygon.type != kOstrodType && polygon.points.size() >= 3; }

// One pass over the polygons marks the points in use, and a second over the points numbers them,
// so vertices follow the order of the points and not that of the faces.
void PlanVertices(const modeler::Mesh& mesh, const FileSpace& space, Plan& plan) {
    const std::vector<modeler::Point>& points = mesh.Points();
    plan.vertexOfPoint.assign(points.size(), kNoVertex);
    std::vector<char> used(points.size(), 0);
    std::size_t place = 0;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        // Counted before any polygon is skipped, so the message's place - 1 is the polygon's
        // zero-based place among all of them, Ostrods included.
        ++place;
        if (polygon.type == kOstrodType) continue;
        if (polygon.points.size() < 3) {
            ++plan.leftOut;
            continue;
        }
        for (const PointId id : polygon.points) {
            const modeler::Point* point = mesh.FindPoint(id);
            if (point == nullptr)
                throw problems::ProblemError("polygon " + std::to_string(place - 1) +
                                             " names a point the mesh does not have");
            // The subtraction gives the point's place only because FindPoint answers a pointer
            // into the array that Points() returns.
            used[std::size_t(point - points.data())] = 1;
        }
        // A polygon of n points makes n - 2 triangles: a quad 2, a pentagon 3. The index buffer is
        // sized by this sum, so Triangulate has to give exactly as many.
        plan.triangles += polygon.points.size() - 2;
    }
    // If only points 1, 3 and 4 of five are used, they become vertices 0, 1 and 2, and
    // pointOfVertex holds 1, 3, 4.
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (!used[p]) continue;
        plan.vertexOfPoint[p] = std::uint32_t(plan.pointOfVertex.size());
        plan.pointOfVertex.push_back(std::uint32_t(p));
    }
    // Starting from opposite infinities lets the first vertex set both bounds without a special
    // case.
    plan.least.fill(std::numeric_limits<float>::infinity());
    plan.most.fill(-std::numeric_limits<float>::infinity());
    for (std::size_t v = 0; v < plan.pointOfVertex.size(); ++v) {
        const Vec3 at = space.Place(points[plan.pointOfVertex[v]].position);
        if (!FitsFloat(at)) RefuseRange("point " + std::to_string(plan.pointOfVertex[v]), at);
        // Narrowed before comparing, since glTF's min and max describe the stored floats; bounds
        // of the doubles could differ from them by rounding.
        const float xyz[3] = {float(at.x), float(at.y), float(at.z)};
        for (std::size_t c = 0; c < 3; ++c) {
            plan.least[c] = std::min(plan.least[c], xyz[c]);
            plan.most[c] = std::max(plan.most[c], xyz[c]);
        }
    }
    if (plan.leftOut > 0)
        plan.notices.push_back(std::to_string(plan.leftOut) + (plan.leftOut == 1 ? " polygon has" : " polygons have") +
                               " fewer than three points (a line, a single point): left out, as glTF's mesh holds "
                               "triangles");
}

// Works out each joint in the file's space first and relative to its parent second. It runs after
// PlanVertices, because Skinned() reads the triangle count.
void PlanFrames(const modeler::Mesh& mesh, const FileSpace& space, Plan& plan) {
    const std::vector<SkeletonJoint>& joints = plan.skeleton.joints;
    // Applies only to a skinned mesh: a rig without faces writes no JOINTS_0, so its joint count
    // is not bound by 16 bits.
    if (plan.Skinned() && joints.size() > kMostJoints)
        throw problems::ProblemError("the skeleton has " + std::to_string(joints.size()) +
                                     " joints: glTF names a vertex's joints by 16-bit numbers, which reach " +
                                     std::to_string(kMostJoints));
    plan.frames.resize(joints.size());
    for (std::size_t j = 0; j < joints.size(); ++j) {
        JointFrame& frame = plan.frames[j];
        frame.head = space.Place(mesh.FindPoint(joints[j].start)->position);
        if (!FitsFloat(frame.head)) RefuseRange("joint " + text::QuotedText(joints[j].name), frame.head);
        // The bind rotation applies first and the turn into the file's space after it, hence the
        // order of the product. A joint without a rotation does not get space.turn either: its
        // axes are the file's.
        frame.turn = joints[j].rotation ? Normalized(Product(space.turn, *joints[j].rotation)) : Quaternion{};
        // These values stand for a root joint, whose parent node, the armature, has no transform
        // of its own.
        frame.offset = frame.head;
        frame.localTurn = frame.turn;
        if (joints[j].parent != kNoJoint) {
            // The parent's frame must be complete by now, so the loop relies on parents coming
            // before their children in the list.
            const JointFrame& parent = plan.frames[joints[j].parent];
            const Quaternion back = Conjugate(parent.turn);
            // For a unit quaternion the conjugate is the inverse, which takes the difference into
            // the parent's axes. With a parent at (0, 1, 0) turned 90 degrees about Z and a child
            // at (0, 3, 0), the difference (0, 2, 0) becomes the offset (2, 0, 0).
            frame.offset = Rotate(back, Subtract(frame.head, parent.head));
            frame.localTurn = Normalized(Product(back, frame.turn));
        }
        // Checked apart from the heads, as two that fit can lie too far apart: 3e38 and -3e38
        // differ by 6e38.
        if (!FitsFloat(frame.offset))
            RefuseRange("the offset of joint " + text::QuotedText(joints[j].name) + " from its parent", frame.offset);
    }
    for (const SkeletonEnd& end : plan.skeleton.ends) {
        const JointFrame& joint = plan.frames[end.joint];
        const Vec3 tip = space.Place(mesh.FindPoint(end.tip)->position);
        const Vec3 offset = Rotate(Conjugate(joint.turn), Subtract(tip, joint.head));
        if (!FitsFloat(tip) || !FitsFloat(offset)) RefuseRange("the tip " + text::QuotedText(end.name), tip);
        plan.endOffsets.push_back(offset);
    }
}

// Computes every size in 64 bits and narrows to std::size_t only after the limit is checked, so an
// oversized mesh is refused and not wrapped around to a small number.
Layout LayoutOf(const Plan& plan) {
    Layout layout;
    const std::uint64_t vertices = plan.pointOfVertex.size();
    const std::uint64_t jointCount = plan.skeleton.joints.size();
    layout.shortIndices = vertices <= kMostShortIndexed;
    layout.byteJoints = jointCount <= kMostByteJoints;
    std::uint64_t positions = 0, joints = 0, weights = 0, indices = 0, matrices = 0, animation = 0;
    if (plan.triangles > 0) {
        // Three floats of four bytes for each vertex.
        positions = vertices * 12;
        // Only this section can end off a multiple of four: one triangle of 16-bit indices takes 6
        // bytes and is counted as 8, the padding that the next view or the buffer's end adds.
        indices = (std::uint64_t(plan.triangles) * 3 * (layout.shortIndices ? 2 : 4) + 3) & ~std::uint64_t(3);
    }
    if (plan.Skinned()) {
        joints = vertices * kWeightsPerVertex * (layout.byteJoints ? 1 : 2);
        weights = vertices * kWeightsPerVertex * 4;
        matrices = jointCount * kMatrixFloats * 4;
    }
    // One float for the key's time, then an offset of three floats and a turn of four for each
    // joint: two joints take 4 + 2 * 28 = 60 bytes.
    if (plan.Animated()) animation = 4 + jointCount * (3 + 4) * 4;
    const std::uint64_t total = positions + joints + weights + indices + matrices + animation;
    // The container's overhead is 12 + 2 * 8 = 28 bytes. The plan does not know which container it
    // is for, so the limit holds for a separate .bin too.
    if (total + kGlbHeaderBytes + 2 * kChunkHeaderBytes > kMostGlbBytes)
        throw problems::ProblemError("the mesh would make a glTF buffer of " + std::to_string(total) +
                                     " bytes: more than the 4 GiB that a binary glTF holds");
    layout.positions = std::size_t(positions);
    layout.joints = std::size_t(joints);
    layout.weights = std::size_t(weights);
    layout.indices = std::size_t(indices);
    layout.matrices = std::size_t(matrices);
    layout.animation = std::size_t(animation);
    return layout;
}

Plan MakePlan(const modeler::Mesh& mesh) {
    Plan plan;
    plan.skeleton = FindSkeleton(mesh);
    if (plan.skeleton.space)
        plan.space = {plan.skeleton.space->metresPerUnit, Normalized(plan.skeleton.space->toMetresYUp)};
    // The order matters: PlanFrames asks Skinned(), which needs the triangles counted here, and
    // LayoutOf needs the vertices, the triangles and the joints.
    PlanVertices(mesh, plan.space, plan);
    PlanFrames(mesh, plan.space, plan);
    plan.layout = LayoutOf(plan);
    return plan;
}

// The buffer as it is filled, and the views and accessors into it that the document lists.
class Buffer {
public:
    // Reserving the full size up front keeps the pointers that Grow returns valid while later
    // views are added.
    explicit Buffer(std::size_t bytes) { bytes_.reserve(bytes); }

    // Starts a view, at a multiple of four bytes; what is appended until the next one is in it.
    std::size_t View(int target) {
        // The padding falls between views and belongs to neither length: after 6 bytes of indices
        // the next view starts at 8.
        bytes_.resize(Padded(bytes_.size()), '\0');
        views_.push_back({bytes_.size(), 0, target});
        return views_.size() - 1;
    }
    void Append(const void* data, std::size_t bytes) {
        bytes_.append(static_cast<const char*>(data), bytes);
        // The bytes count towards the latest view, so View has to be called before the first
        // Append or Grow.
        views_.back().length += bytes;
    }
    // Room for `bytes` more in the view, to be filled in place.
    char* Grow(std::size_t bytes) {
        // The new bytes are zero until filled. The pointer returned lasts only until the string
        // reallocates, which the reserve in the constructor is there to prevent.
        const std::size_t at = bytes_.size();
        bytes_.resize(at + bytes);
        views_.back().length += bytes;
        return bytes_.data() + at;
    }

    // The offset counts from the start of the view, not of the buffer. Empty bounds mean that no
    // min and max are written.
    struct Accessor {
        std::size_t view = 0, offset = 0;
        int component = kFloat;
        std::size_t count = 0;
        const char* type = "SCALAR";
        std::vector<double> least{}, most{};
    };
    // Answers its index.
    std::size_t Add(Accessor accessor) {
        accessors_.push_back(std::move(accessor));
        return accessors_.size() - 1;
    }

    void WriteLists(JsonText& json) const {
        // Without bytes there are no accessors or views either, and glTF does not allow empty
        // lists.
        if (bytes_.empty()) return;
        json.Key("accessors").Begin('[');
        for (const Accessor& a : accessors_) {
            json.Begin('{').Key("bufferView").Integer(a.view);
            // Zero is glTF's default for byteOffset, so it is left out here and for the views
            // below.
            if (a.offset > 0) json.Key("byteOffset").Integer(a.offset);
            json.Key("componentType").Integer(std::uint64_t(a.component)).Key("count").Integer(a.count);
            json.Key("type").String(a.type);
            if (!a.least.empty()) {
                json.Key("min").Begin('[');
                for (const double value : a.least) json.Number(value);
                json.End(']').Key("max").Begin('[');
                for (const double value : a.most) json.Number(value);
                json.End(']');
            }
            json.End('}');
        }
        json.End(']');
        json.Key("bufferViews").Begin('[');
        for (const ViewEntry& v : views_) {
            json.Begin('{').Key("buffer").Integer(0);
            if (v.offset > 0) json.Key("byteOffset").Integer(v.offset);
            json.Key("byteLength").Integer(v.length);
            // Target 0 marks a view that holds neither vertex attributes nor indices, such as the
            // matrices or the animation; glTF has no such code, so the key is omitted.
            if (v.target != 0) json.Key("target").Integer(std::uint64_t(v.target));
            json.End('}');
        }
        json.End(']');
    }

    std::string& Bytes() {
        // Pads the end as View pads each start, so the size taken afterwards is a multiple of
        // four, as a chunk of the binary container needs.
        bytes_.resize(Padded(bytes_.size()), '\0');
        return bytes_;
    }
    bool Empty() const { return bytes_.empty(); }

private:
    struct ViewEntry {
        std::size_t offset, length;
        int target;
    };
    std::string bytes_;
    std::vector<ViewEntry> views_;
    std::vector<Accessor> accessors_;
};

// Writes one index and moves the caller's pointer past it. The narrowing to 16 bits loses nothing,
// as LayoutOf chooses them only for up to 65,535 vertices. The copy by memcpy asks no alignment of
// the target.
template <typename Index>
void PutIndex(char*& at, std::uint32_t vertex) {
    const auto index = Index(vertex);
    std::memcpy(at, &index, sizeof index);
    at += sizeof index;
}

// The faces' triangles, as vertex indices of `Index`'s size.
template <typename Index>
void WriteIndices(const modeler::Mesh& mesh, const Plan& plan, char* at) {
    const modeler::Point* const first = mesh.Points().data();
    // The lookup is not checked for null, because PlanVertices has already refused a polygon that
    // names a missing point.
    const auto vertexOf = [&](PointId id) { return plan.vertexOfPoint[std::size_t(mesh.FindPoint(id) - first)]; };
    TriangulationScratch scratch;
    std::vector<Vec3> corners;
    std::vector<std::uint32_t> triangles;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (!IsFace(polygon)) continue;
        // A triangle needs no cutting and keeps its own corner order.
        if (polygon.points.size() == 3) {
            for (const PointId id : polygon.points) PutIndex<Index>(at, vertexOf(id));
            continue;
        }
        corners.clear();
        // The corners are in the mesh's own coordinates. That is enough, as only corner numbers
        // come back from Triangulate and no positions.
        for (const PointId id : polygon.points) corners.push_back(mesh.FindPoint(id)->position);
        triangles.clear();
        Triangulate(corners, scratch, triangles);
        // Each result is a corner's place within this polygon: in a quad of points 7, 8, 9, 10,
        // corner 2 is point 9, which is then looked up as a vertex.
        for (const std::uint32_t corner : triangles) PutIndex<Index>(at, vertexOf(polygon.points[corner]));
    }
}

std::vector<double> Bounds(const std::array<float, 3>& values) { return {values[0], values[1], values[2]}; }

// Narrows each value to a float and appends it to the current view.
void PutFloats(Buffer& buffer, std::initializer_list<double> values) {
    for (const double value : values) {
        const float f = float(value);
        buffer.Append(&f, sizeof f);
    }
}

// The skin's matrices: the inverse of each joint's frame, its rotation's transpose and the head
// turned back, column by column.
void WriteInverseBindMatrices(const Plan& plan, Buffer& buffer) {
    // A joint's frame takes p to R p + h, so its inverse takes p to R^T p - R^T h. The order of
    // the frames is that of the skin's joint list, which glTF pairs with the matrices by place.
    for (const JointFrame& frame : plan.frames) {
        const Matrix3 r = RotationMatrix(frame.turn);
        const Vec3 back = Rotate(Conjugate(frame.turn), frame.head);
        for (int column = 0; column < 3; ++column)
            PutFloats(buffer, {r[std::size_t(column)][0], r[std::size_t(column)][1], r[std::size_t(column)][2], 0});
        // The last column is the translation: an unturned joint with its head at (0, 2, 0) gets
        // (0, -2, 0, 1).
        PutFloats(buffer, {-back.x, -back.y, -back.z, 1});
    }
}

// Accessor indices of what the document names.
struct Accessors {
    // An index left at 0 belongs to a part the file lacks; Document reads each one only under the
    // condition that FillBuffer set it under.
    std::size_t positions = 0, joints = 0, weights = 0, indices = 0, matrices = 0, time = 0;
    std::size_t firstOffset = 0;  // the joints' rest offsets, one accessor each, then their turns
};

// Sections are written in the order positions, joints, weights, indices, then either the matrices
// or the animation. The conditions match those in LayoutOf, so the bytes written agree with the
// sizes planned.
Accessors FillBuffer(const modeler::Mesh& mesh, const Plan& plan, const Layout& layout, Buffer& buffer,
                     std::vector<std::string>& notices) {
    Accessors a;
    const std::size_t vertices = plan.pointOfVertex.size();
    const std::size_t jointCount = plan.skeleton.joints.size();
    if (plan.triangles > 0) {
        // The places again, as the plan checked them, into the buffer.
        std::size_t view = buffer.View(kArrayBuffer);
        char* at = buffer.Grow(layout.positions);
        const std::vector<modeler::Point>& points = mesh.Points();
        for (const std::uint32_t point : plan.pointOfVertex) {
            const Vec3 place = plan.space.Place(points[point].position);
            const float xyz[3] = {float(place.x), float(place.y), float(place.z)};
            std::memcpy(at, xyz, sizeof xyz);
            at += sizeof xyz;
        }
        a.positions = buffer.Add(
            {.view = view, .count = vertices, .type = "VEC3", .least = Bounds(plan.least), .most = Bounds(plan.most)});
        if (plan.Skinned()) {
            const std::size_t jointsView = buffer.View(kArrayBuffer);
            char* joints = buffer.Grow(layout.joints);
            // The joints pointer is still in use after this view and its room are added, which
            // works only because the buffer's capacity was reserved beforehand.
            const std::size_t weightsView = buffer.View(kArrayBuffer);
            char* weights = buffer.Grow(layout.weights);
            const std::vector<std::string> said =
                layout.byteJoints ? WeighVertices<std::uint8_t>(mesh, plan.skeleton, plan.vertexOfPoint,
                                                                plan.pointOfVertex, joints, weights)
                                  : WeighVertices<std::uint16_t>(mesh, plan.skeleton, plan.vertexOfPoint,
                                                                 plan.pointOfVertex, joints, weights);
            // These notices arise while weighing the vertices, after the const plan is finished,
            // so they go straight into the caller's list.
            notices.insert(notices.end(), said.begin(), said.end());
            a.joints = buffer.Add({.view = jointsView,
                                   .component = layout.byteJoints ? kUnsignedByte : kUnsignedShort,
                                   .count = vertices,
                                   .type = "VEC4"});
            a.weights = buffer.Add({.view = weightsView, .count = vertices, .type = "VEC4"});
        }
        view = buffer.View(kElementArrayBuffer);
        // The exact size, without the padding that layout.indices includes, so that the view's
        // length covers the indices alone.
        at = buffer.Grow(plan.triangles * 3 * (layout.shortIndices ? 2 : 4));
        if (layout.shortIndices) WriteIndices<std::uint16_t>(mesh, plan, at);
        else WriteIndices<std::uint32_t>(mesh, plan, at);
        a.indices = buffer.Add({.view = view,
                                .component = layout.shortIndices ? kUnsignedShort : kUnsignedInt,
                                .count = plan.triangles * 3});
    }
    if (plan.Skinned()) {
        const std::size_t view = buffer.View(0);
        WriteInverseBindMatrices(plan, buffer);
        a.matrices = buffer.Add({.view = view, .count = jointCount, .type = "MAT4"});
    }
    if (plan.Animated()) {
        const std::size_t view = buffer.View(0);
        PutFloats(buffer, {0});
        // glTF requires min and max on the accessor of an animation's times; with a single key at
        // 0 both are 0.
        a.time = buffer.Add({.view = view, .count = 1, .least = {0}, .most = {0}});
        // Accessor indices follow the order of the Add calls. Joint j's offset is therefore
        // firstOffset + j, and its turn firstOffset + jointCount + j, provided nothing is added in
        // between.
        a.firstOffset = a.time + 1;
        for (std::size_t j = 0; j < jointCount; ++j) {
            const Vec3& offset = plan.frames[j].offset;
            // With two joints the time lies at byte 0, the offsets at 4 and 16, and the turns at
            // 28 and 44, ending at 60 as LayoutOf counted. The floats have to be appended in this
            // same order.
            buffer.Add({.view = view, .offset = 4 + j * 12, .count = 1, .type = "VEC3"});
            PutFloats(buffer, {offset.x, offset.y, offset.z});
        }
        for (std::size_t j = 0; j < jointCount; ++j) {
            const Quaternion& turn = plan.frames[j].localTurn;
            buffer.Add({.view = view, .offset = 4 + jointCount * 12 + j * 16, .count = 1, .type = "VEC4"});
            PutFloats(buffer, {turn.x, turn.y, turn.z, turn.w});
        }
    }
    return a;
}

void WriteVector(JsonText& json, const char* key, std::initializer_list<double> values) {
    json.Key(key).Begin('[');
    for (const double value : values) json.Number(value);
    json.End(']');
}

// A node's place below its parent, where it is not the parent's own.
void WriteTransform(JsonText& json, const Vec3& offset, const Quaternion& turn) {
    // Values equal to glTF's defaults are left out. The comparison is exact, so a turn that
    // differs from the identity by mere rounding is still written.
    if (offset.x != 0 || offset.y != 0 || offset.z != 0)
        WriteVector(json, "translation", {offset.x, offset.y, offset.z});
    if (turn.x != 0 || turn.y != 0 || turn.z != 0 || turn.w != 1)
        WriteVector(json, "rotation", {turn.x, turn.y, turn.z, turn.w});
}

// The nodes: the joints, the ends, the armature, the mesh's node.
void WriteNodes(JsonText& json, const Plan& plan) {
    const Skeleton& skeleton = plan.skeleton;
    const std::size_t jointCount = skeleton.joints.size();
    if (jointCount == 0 && plan.triangles == 0) return;  // an empty list is no list in glTF
    json.Key("nodes").Begin('[');
    for (std::size_t j = 0; j < jointCount; ++j) {
        const SkeletonJoint& joint = skeleton.joints[j];
        json.Begin('{').Key("name").String(joint.name);
        if (!joint.children.empty()) {
            json.Key("children").Begin('[');
            // A child at or above kEnd stands for an end, and ends are numbered after the joints:
            // with 5 joints, kEnd + 1 becomes node 6.
            for (const std::size_t child : joint.children)
                json.Integer(child >= Skeleton::kEnd ? jointCount + (child - Skeleton::kEnd) : child);
            json.End(']');
        }
        WriteTransform(json, plan.frames[j].offset, plan.frames[j].localTurn);
        json.End('}');
    }
    for (std::size_t e = 0; e < skeleton.ends.size(); ++e) {
        json.Begin('{').Key("name").String(skeleton.ends[e].name);
        WriteTransform(json, plan.endOffsets[e], {});
        json.End('}');
    }
    if (jointCount > 0) {
        json.Begin('{').Key("name").String(skeleton.armatureName).Key("children").Begin('[');
        // Only root joints hang directly below the armature, since a glTF node may have just one
        // parent.
        for (std::size_t j = 0; j < jointCount; ++j)
            if (skeleton.joints[j].parent == kNoJoint) json.Integer(j);
        json.End(']').End('}');
    }
    if (plan.triangles > 0) {
        json.Begin('{').Key("name").String(skeleton.meshName).Key("mesh").Integer(0);
        if (plan.Skinned()) json.Key("skin").Integer(0);
        json.End('}');
    }
    json.End(']');
}

std::string Document(const Plan& plan, const Accessors& a, Buffer& buffer, std::size_t bufferBytes,
                     const std::string& bufferUri) {
    const std::size_t jointCount = plan.skeleton.joints.size();
    // With 3 joints and 2 ends, the joints are nodes 0 to 2, the ends 3 and 4, the armature 5 and
    // the mesh's node 6. Without joints there is no armature, and the mesh's node is 0.
    const std::size_t armature = jointCount + plan.skeleton.ends.size();
    const std::size_t meshNode = jointCount > 0 ? armature + 1 : 0;
    JsonText json;
    json.Begin('{');
    json.Key("asset").Begin('{').Key("generator").String(kGenerator).Key("version").String("2.0").End('}');
    json.Key("scene").Integer(0).Key("scenes").Begin('[').Begin('{');
    if (jointCount > 0 || plan.triangles > 0) {
        json.Key("nodes").Begin('[');
        if (jointCount > 0) json.Integer(armature);
        if (plan.triangles > 0) json.Integer(meshNode);
        json.End(']');
    }
    json.End('}').End(']');
    WriteNodes(json, plan);
    if (plan.triangles > 0) {
        json.Key("meshes").Begin('[').Begin('{').Key("name").String(plan.skeleton.meshName);
        json.Key("primitives").Begin('[').Begin('{').Key("attributes").Begin('{').Key("POSITION").Integer(a.positions);
        if (plan.Skinned()) json.Key("JOINTS_0").Integer(a.joints).Key("WEIGHTS_0").Integer(a.weights);
        json.End('}').Key("indices").Integer(a.indices).Key("mode").Integer(kTriangles);
        json.End('}').End(']').End('}').End(']');
    }
    if (plan.Skinned()) {
        json.Key("skins").Begin('[').Begin('{').Key("name").String(plan.skeleton.armatureName);
        json.Key("inverseBindMatrices").Integer(a.matrices).Key("skeleton").Integer(armature);
        json.Key("joints").Begin('[');
        // The skin's joint j is node j, because WriteNodes puts the joints first; the numbers in
        // JOINTS_0 index this list.
        for (std::size_t j = 0; j < jointCount; ++j) json.Integer(j);
        json.End(']').End('}').End(']');
    }
    if (plan.Animated()) {
        json.Key("animations").Begin('[').Begin('{').Key("name").String(kRestPose).Key("channels").Begin('[');
        // Joint j uses sampler 2j for its translation and 2j + 1 for its rotation, so the samplers
        // below must be written in the same nesting.
        for (std::size_t j = 0; j < jointCount; ++j) {
            for (std::size_t path = 0; path < 2; ++path) {
                json.Begin('{').Key("sampler").Integer(j * 2 + path).Key("target").Begin('{');
                json.Key("node")
                    .Integer(j)
                    .Key("path")
                    .String(path == 0 ? "translation" : "rotation")
                    .End('}')
                    .End('}');
            }
        }
        json.End(']').Key("samplers").Begin('[');
        for (std::size_t j = 0; j < jointCount; ++j) {
            for (std::size_t path = 0; path < 2; ++path) {
                json.Begin('{').Key("input").Integer(a.time);
                // Accessors are grouped by path while samplers are grouped by joint: with 3
                // joints, the rotation of joint 1 is sampler 3 but accessor firstOffset + 4.
                json.Key("output").Integer(a.firstOffset + path * jointCount + j).End('}');
            }
        }
        json.End(']').End('}').End(']');
    }
    buffer.WriteLists(json);
    if (!buffer.Empty()) {
        json.Key("buffers").Begin('[').Begin('{').Key("byteLength").Integer(bufferBytes);
        // In a binary glTF, a first buffer without a uri means the container's own binary chunk.
        if (!bufferUri.empty()) json.Key("uri").String(bufferUri);
        json.End('}').End(']');
    }
    json.End('}');
    return json.Take();
}

// Shifts the bytes out lowest first, so 0x04030201 is written as 01 02 03 04.
void PutWord(std::string& out, std::uint32_t word) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// The binary container up to the buffer's bytes: its header, the JSON chunk padded with spaces,
// and the head of the buffer's chunk, whose bytes follow.
std::string GlbHead(std::string json, std::size_t binBytes) {
    // The chunk's stated length includes this padding; JSON allows trailing spaces.
    json.resize(Padded(json.size()), ' ');
    // For 21 bytes of JSON and 60 of buffer: 12 + 8 + 24 + 8 + 60 = 112. The header states this
    // total although the buffer's bytes are not appended here, so a reservation of 112 - 60 = 52
    // is enough.
    const std::size_t total =
        kGlbHeaderBytes + kChunkHeaderBytes + json.size() + (binBytes == 0 ? 0 : kChunkHeaderBytes + binBytes);
    std::string out;
    out.reserve(total - binBytes);
    PutWord(out, kGlbMagic);
    PutWord(out, kGlbVersion);
    PutWord(out, std::uint32_t(total));
    PutWord(out, std::uint32_t(json.size()));
    PutWord(out, kJsonChunk);
    out += json;
    // With an empty buffer the binary chunk is left out altogether, in step with the total above.
    if (binBytes > 0) {
        PutWord(out, std::uint32_t(binBytes));
        PutWord(out, kBinChunk);
    }
    return out;
}

}  // namespace

GltfFile ExportGltf(const modeler::Mesh& mesh, Container container, const std::string& bufferUri) {
    const Plan plan = MakePlan(mesh);
    const Layout& layout = plan.layout;
    GltfFile file;
    file.notices = plan.skeleton.notices;
    file.notices.insert(file.notices.end(), plan.notices.begin(), plan.notices.end());
    Buffer buffer(std::size_t(layout.Total() + 16));
    const Accessors accessors = FillBuffer(mesh, plan, layout, buffer, file.notices);
    // Taken before the document is written, because the last padding must be part of the
    // byteLength it states.
    std::string& bytes = buffer.Bytes();
    const std::size_t bufferBytes = bytes.size();
    if (container == Container::Binary) {
        file.document = GlbHead(Document(plan, accessors, buffer, bufferBytes, {}), bufferBytes);
    } else {
        file.document = Document(plan, accessors, buffer, bufferBytes, bufferUri);
        file.document += '\n';
    }
    // Moved out last: Document reads the same buffer, and would leave out its lists if the bytes
    // were already gone.
    file.buffer = std::move(bytes);
    return file;
}

// Runs the planning stage alone and drops the result.
void CheckExportable(const modeler::Mesh& mesh) { MakePlan(mesh); }

std::string BufferPathFor(const std::string& gltfPath) {
    // Swaps only the last extension, so "a/rig.gltf" gives "a/rig.bin"; a name without one has it
    // added.
    return std::filesystem::path(gltfPath).replace_extension(".bin").string();
}

std::string BufferUri(const std::string& fileName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri;
    // Works byte by byte: a space becomes %20, and a UTF-8 character of two bytes becomes two
    // escapes. A slash is encoded as well, so this takes a file's name and not a path.
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += c;
            continue;
        }
        uri += '%';
        uri += kHex[byte >> 4];
        uri += kHex[byte & 15];
    }
    return uri;
}

}  // namespace gltf
