// What the status line says after the selected row's weight map: how many points the mesh's map of
// that name weighs, or that the mesh has no map of that name. The row shows what the Ostrod's
// "BNWT" tag names; "--" is a row with none, of which nothing more is said.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "standins/modeler/host.h"

namespace app {

class WeightMapNote {
public:
    explicit WeightMapNote(const modeler::Host& host) : host_(host) {}
    // "(12 points)", "(no such map)", or nothing.
    std::string operator()(const std::string& shown);

private:
    const modeler::Host& host_;
    std::unordered_map<std::string, std::size_t> weighs_;  // points each map weighs, by name
    std::uint64_t version_ = ~std::uint64_t(0);            // of the mesh they were counted in
};

}  // namespace app
