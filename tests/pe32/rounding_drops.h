// Drops whose arithmetic rounds twice when a sum or difference is first taken in the x87's
// extended precision and then stored as a double: the one place where two builds that each
// compute "correctly" can give different bytes. Each drop attaches an Ostrod to a parent, so its
// tip is moved by the offset from its start to the parent's tip: tip + (parentTip - start). The
// table places the moved tip (x) and the offset itself (y) where the exact result lies just past
// or just short of a midpoint between two doubles, closer to it than the extended format's last
// bit.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace pe32 {

using Point = std::array<double, 3>;

struct RoundingDrop {
    std::string dragged, parent;  // the two Ostrods' names, as the script's rows name them
    Point start{};                // the dragged Ostrod's start
    Point tip{};                  // the dragged Ostrod's tip, the point the drop moves
    Point parentTip{};            // where the dragged Ostrod will start
};

std::vector<RoundingDrop> RoundingDrops();

// A mesh of the table's Ostrod pairs and a script that drops each dragged Ostrod onto its parent.
struct RoundingSession {
    std::string mesh, script;
};
RoundingSession RoundingDropSession(const std::vector<RoundingDrop>& drops);

}  // namespace pe32
