#include "app/weight_map_note.h"

namespace app {
namespace {

// What a row without a weight map shows.
constexpr const char* kNoWeightMap = "--";

}  // namespace

std::string WeightMapNote::operator()(const std::string& shown) {
    // Counted again only when the mesh changed: the status line is painted at every key.
    if (version_ != host_.MeshVersion()) {
        weighs_.clear();
        for (const modeler::WeightMap& map : host_.GetMesh().WeightMaps()) weighs_[map.name] = map.weights.size();
        version_ = host_.MeshVersion();
    }
    const auto map = weighs_.find(shown);
    if (map == weighs_.end()) return shown == kNoWeightMap ? "" : "(no such map)";
    return "(" + std::to_string(map->second) + (map->second == 1 ? " point)" : " points)");
}

}  // namespace app
