// Small rigs made in the test's own process: points, faces, Ostrods with their tags, weight maps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/rig/rig_frame.h"
#include "plugin/abi/ostrod_vocabulary.h"
#include "standins/mesh/mesh.h"

namespace gltf_test {

constexpr TagType kFace = TagMake("FACE");

struct RigBuilder {
    modeler::Mesh mesh;

    PointId Point(double x, double y, double z) { return mesh.AddPoint({x, y, z}); }
    void Face(const std::vector<PointId>& points) { mesh.AddPolygon(kFace, points); }
    // An Ostrod named `name` (and its map `map`, "" for none) from start to tip.
    PolygonId Ostrod(PointId start, PointId tip, const std::string& name, const std::string& map = {},
                     modeler::Tags more = {}) {
        modeler::Tags tags = std::move(more);
        if (!name.empty()) tags[kNameTag] = tags[kPartTag] = name;
        if (!map.empty()) tags[kWeightMapTag] = map;
        return mesh.AddPolygon(kOstrodType, std::vector<PointId>{start, tip}, tags);
    }
    void Map(const std::string& name, std::vector<modeler::Weight> weights) {
        mesh.AddWeightMap({name, std::move(weights)});
    }
};

inline modeler::Tags FrameTags(const rig::Quaternion& rotation) {
    return {{rig::kBindFrameTag, rig::BindFrameText(rotation)}};
}

}  // namespace gltf_test
