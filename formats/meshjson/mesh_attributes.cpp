#include "formats/meshjson/mesh_attributes.h"

#include "base/text/visible_text.h"
#include "standins/mesh/mesh.h"

namespace meshjson {

std::optional<std::string> WeightMapCheck::Name(std::string_view name) {
    name_ = name;
    if (name.empty()) return "a weight map's name is empty";
    if (name.size() > kMaxWeightMapName)
        return "a weight map's name is longer than " + std::to_string(kMaxWeightMapName) + " bytes";
    if (!IsText(name)) return "the name of weight map " + text::QuotedText(name) + " holds a NUL";
    if (!names_.emplace(name).second)
        return "two weight maps are named " + text::QuotedText(name) + ": a name is a map's own";
    return std::nullopt;
}

std::optional<std::string> WeightMapCheck::EntryProblem(std::uint64_t point, double weight) const {
    const std::string map = "weight map " + text::QuotedText(name_);
    if (point >= points_)
        return map + ": point index " + std::to_string(point) + " is out of range (the mesh has " +
               std::to_string(points_) + " points)";
    if (point < named_.size() && named_[point] == map_)
        return map + " weighs point " + std::to_string(point) + " twice";
    if (weight < 0)
        return map + ": the weight of point " + std::to_string(point) + " is " + modeler::ExactNumber(weight) +
               ", below 0";
    return map + ": the weight of point " + std::to_string(point) + " is not a finite number";
}

}  // namespace meshjson
