#include "tests/pe32/rounding_drops.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace pe32 {
namespace {

// The exponents of the coordinates, small to large, with those around 2^53 where whole numbers
// stop being exact; and how far below a double's last bit the tail past the midpoint lies: the
// extended format keeps 11 bits more, so any tail of 2^-12 of a last bit or less is lost there.
constexpr int kExponents[] = {-30, 0, 1, 23, 52, 53, 54, 63, 64, 100, 1000};
constexpr int kTailBits[] = {12, 30, 53};

// x carries a moved tip that rounds twice, y an offset that does: one of each in every drop.
RoundingDrop Drop(double value, double halfStep) {
    RoundingDrop drop;
    drop.tip = {value, 0, 0};
    drop.parentTip = {halfStep, value, 0};
    drop.start = {0, -halfStep, 0};
    return drop;
}

}  // namespace

std::vector<RoundingDrop> RoundingDrops() {
    std::vector<RoundingDrop> drops;
    for (const int exponent : kExponents) {
        const double power = std::ldexp(1.0, exponent);
        const double step = std::ldexp(1.0, exponent - 52);  // a double's last bit at 2^exponent
        for (const int tailBits : kTailBits) {
            const double tail = std::ldexp(step, -tailBits);
            for (const double sign : {1.0, -1.0}) {
                // Just past the midpoint, away from an even double: exact rounds away, the
                // extended format rounds onto the midpoint and then back to the even one.
                drops.push_back(Drop(sign * power, sign * (step / 2 + tail)));
                // Just short of the midpoint from an odd double: exact stays, the extended format
                // reaches the midpoint and then rounds on to the even one.
                drops.push_back(Drop(sign * (power + step), sign * (step / 2 - tail)));
            }
        }
    }
    for (std::size_t i = 0; i < drops.size(); ++i) {
        drops[i].dragged = "X" + std::to_string(i);
        drops[i].parent = "P" + std::to_string(i);
    }
    return drops;
}

RoundingSession RoundingDropSession(const std::vector<RoundingDrop>& drops) {
    nlohmann::json points = nlohmann::json::array();
    nlohmann::json polygons = nlohmann::json::array();
    auto ostrod = [&](const std::string& name, const Point& start, const Point& tip) {
        const int first = static_cast<int>(points.size());
        points.push_back(start);
        points.push_back(tip);
        polygons.push_back(
            {{"type", "BONE"}, {"points", {first, first + 1}}, {"tags", {{"BONE", name}, {"PART", name}}}});
    };
    RoundingSession session;
    for (const RoundingDrop& drop : drops) {
        ostrod(drop.dragged, drop.start, drop.tip);
        ostrod(drop.parent, Point{}, drop.parentTip);
        session.script += "drag \"" + drop.dragged + "\" onto \"" + drop.parent + "\"\n";
    }
    session.mesh = nlohmann::json{{"points", points}, {"polygons", polygons}}.dump(1) + "\n";
    return session;
}

}  // namespace pe32
