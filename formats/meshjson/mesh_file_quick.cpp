// The quick reader: the walk (mesh_file_quick_walk.h) built for every x86-64 here, and chosen at
// run time against its build for AVX2 (mesh_file_quick_avx2.cpp) where the processor has that.
#include "formats/meshjson/mesh_file_quick.h"

#include "base/files/input_file.h"

#define OSTROD_QUICK_WALK quick_generic
#include "formats/meshjson/mesh_file_quick_walk.h"

namespace meshjson {

#if defined(OSTROD_QUICK_AVX2)
namespace quick_avx2 {
std::optional<Mesh> Read(std::string_view text, std::size_t readable, const MeshLimits& limits);
}
#endif

const bool kQuickReader = true;

// A file's text as files::ReadInputFile reads it has room past its end for all the walk reads
// ahead, so that ReadMeshFile's text is walked where it is, never copied.
static_assert(files::kReadAheadBytes >= simdjson::SIMDJSON_PADDING);

QuickTags::QuickTags() = default;
QuickTags::~QuickTags() = default;
void QuickTags::Clear() { tags_.clear(); }
bool QuickTags::Add(TagType tag, std::string_view text) { return tags_.emplace(tag, std::string(text)).second; }
void QuickTags::MoveOnto(Mesh& mesh, std::size_t place) {
    for (auto& [tag, text] : tags_) mesh.SetPolygonTag(place, tag, std::move(text));
}

QuickWeightMaps::QuickWeightMaps(std::size_t points) : check_(points) {}
QuickWeightMaps::~QuickWeightMaps() = default;
void QuickWeightMaps::Begin() {
    check_.Begin();
    map_ = {};
}
bool QuickWeightMaps::Name(std::string_view name) {
    map_.name = name;
    return !check_.Name(name);
}
bool QuickWeightMaps::Entry(std::uint64_t point, double weight, const Mesh& mesh) {
    if (check_.Entry(point, weight)) return false;
    map_.weights.push_back(modeler::Weight{mesh.Points()[std::size_t(point)].id, weight});
    return true;
}
void QuickWeightMaps::MoveOnto(Mesh& mesh) { mesh.AddWeightMap(std::move(map_)); }

#if defined(OSTROD_QUICK_AVX2)
namespace {

// simdjson's own test of the processor, made once: the processor has every instruction set that
// simdjson's "haswell" build uses.
bool ProcessorRunsAvx2() {
    static const bool runs = [] {
        const simdjson::implementation* avx2 = simdjson::get_available_implementations()["haswell"];
        return avx2 != nullptr && avx2->supported_by_runtime_system();
    }();
    return runs;
}

}  // namespace
#endif

bool QuickReaderRuns(QuickReaderKind kind) {
    switch (kind) {
        case QuickReaderKind::Generic: return true;
#if defined(OSTROD_QUICK_AVX2)
        case QuickReaderKind::Avx2: return ProcessorRunsAvx2();
#else
        case QuickReaderKind::Avx2: return false;
#endif
    }
    return false;
}

std::optional<Mesh> ReadMeshQuicklyAs(QuickReaderKind kind, std::string_view text, std::size_t readable,
                                      const MeshLimits& limits) {
    if (!QuickReaderRuns(kind)) return std::nullopt;
    // The walk may read that many bytes past the text's end: a text without them is copied.
    std::string copy;
    if (readable < simdjson::SIMDJSON_PADDING) {
        copy.reserve(text.size() + simdjson::SIMDJSON_PADDING);
        copy.assign(text);
        copy.resize(text.size() + simdjson::SIMDJSON_PADDING);
        text = std::string_view(copy.data(), text.size());
        readable = simdjson::SIMDJSON_PADDING;
    }
#if defined(OSTROD_QUICK_AVX2)
    if (kind == QuickReaderKind::Avx2) return quick_avx2::Read(text, readable, limits);
#endif
    return quick_generic::Read(text, readable, limits);
}

std::optional<Mesh> ReadMeshQuickly(std::string_view text, std::size_t readable, const MeshLimits& limits) {
    return ReadMeshQuicklyAs(QuickReaderRuns(QuickReaderKind::Avx2) ? QuickReaderKind::Avx2 : QuickReaderKind::Generic,
                             text, readable, limits);
}

}  // namespace meshjson
