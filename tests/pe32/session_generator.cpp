#include "tests/pe32/session_generator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "tests/support/seeded_random.h"

namespace pe32 {
namespace {

constexpr int kMostBones = 12;
constexpr int kMostFaces = 3;
constexpr int kMostFreePoints = 2;
constexpr int kMostSteps = 12;
constexpr int kMostFailingOperation = 40;
constexpr int kMostRefusedEdit = 4;
// Names that stress the row texts: quotes and backslashes in scripts, escapes in `rows`, 8-bit
// bytes, and one longer than a node's 100-character buffer.
const std::vector<std::string> kNames = {
    "Root",
    "Spine",
    "Arm.L",
    "Arm \"R\"",
    "Back\\slash",
    "Tab\there",
    "\xc3\x9cml\xc3\xa4ut",
    "",
    std::string(120, 'n'),
};

// The seeded sequence every choice comes from, taken in ints as the mesh and the script count.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : random_(seed) {}
    int below(int bound) { return static_cast<int>(random_.Below(static_cast<std::uint32_t>(bound))); }
    bool chance(int percent) { return random_.Chance(percent); }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return random_.Pick(items);
    }

private:
    test_support::SeededRandom random_;
};

// Whole numbers, eighths (exact in binary) and sevenths (never exact): the mesh writer must give
// back each of them bit for bit.
double Coordinate(Dice& dice) {
    switch (dice.below(3)) {
        case 0: return dice.below(11) - 5;
        case 1: return (dice.below(1000) - 500) / 8.0;
        default: return (dice.below(100000) - 50000) / 7.0;
    }
}

class MeshMaker {
public:
    explicit MeshMaker(Dice& dice) : dice_(dice) {}

    int newPoint() {
        points_.push_back({Coordinate(dice_), Coordinate(dice_), Coordinate(dice_)});
        return static_cast<int>(points_.size()) - 1;
    }

    // Starts at an earlier tip (a child), at an earlier start (a sibling sharing it) or alone.
    void addBone() {
        int start;
        if (!tips_.empty() && dice_.chance(60)) {
            start = tips_[dice_.below(static_cast<int>(tips_.size()))];
        } else if (!starts_.empty() && dice_.chance(15)) {
            start = starts_[dice_.below(static_cast<int>(starts_.size()))];
        } else {
            start = newPoint();
        }
        const int tip = newPoint();
        starts_.push_back(start);
        tips_.push_back(tip);
        nlohmann::json bone = {{"type", "BONE"}, {"points", boneCorners(start, tip)}};
        if (dice_.chance(70)) {
            const std::string& name = dice_.pick(kNames);
            bone["tags"]["BONE"] = name;
            bone["tags"]["PART"] = name;
        }
        if (dice_.chance(50)) bone["tags"]["BNWT"] = dice_.pick(kNames);
        bones_.push_back(std::move(bone));
    }

    nlohmann::json mesh(int faces) {
        nlohmann::json polygons = nlohmann::json::array();
        // Children may come before their parents in the host's polygon order.
        for (std::size_t i = bones_.size(); i > 1; --i)
            std::swap(bones_[i - 1], bones_[dice_.below(static_cast<int>(i))]);
        for (nlohmann::json& bone : bones_) polygons.push_back(std::move(bone));
        const int pointCount = static_cast<int>(points_.size());
        for (int i = 0; i < faces; ++i) {
            polygons.push_back(
                {{"type", "FACE"},
                 {"points", {dice_.below(pointCount), dice_.below(pointCount), dice_.below(pointCount)}}});
        }
        return {{"points", points_}, {"polygons", polygons}};
    }

private:
    // Mostly two points; now and then the one- and three-point Ostrods the build must bear.
    std::vector<int> boneCorners(int start, int tip) {
        const int shape = dice_.below(20);
        if (shape == 0) return {start};
        if (shape == 1) return {start, tip, newPoint()};
        return {start, tip};
    }

    Dice& dice_;
    std::vector<std::vector<double>> points_;
    std::vector<int> starts_, tips_;
    std::vector<nlohmann::json> bones_;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// The dialog that a double click opens, answered one of the ways a user can.
std::string DialogAnswer(Dice& dice) {
    const std::string typed = "type " + Quoted(dice.pick(kNames)) + "\n";
    switch (dice.below(4)) {
        case 0: return typed + "press OK\n";
        case 1: return typed + "enter\n";
        case 2: return typed + "press Cancel\n";
        default: return "dismiss\n";
    }
}

// Rows are picked among the first ones, which stay visible unless a collapse hides them.
std::string Step(Dice& dice, int rows) {
    auto row = [&] { return std::to_string(dice.below(rows)); };
    switch (dice.below(8)) {
        case 0: return "click " + row() + (dice.chance(50) ? " 1" : "") + "\n";
        case 1: return (dice.chance(50) ? "collapse " : "expand ") + row() + "\n";
        case 2: return "drag " + row() + " onto " + row() + "\n";
        case 3:
            return "drag " + row() + " top" + (dice.chance(50) ? " " + std::to_string(dice.below(rows + 1)) : "") +
                   "\n";
        case 4: return "double-click " + row() + " " + std::to_string(dice.below(2)) + "\n" + DialogAnswer(dice);
        case 5: return "scroll " + std::to_string(dice.below(rows)) + "\n";
        case 6:
            return "resize " + std::to_string(100 + dice.below(700)) + " " + std::to_string(50 + dice.below(500)) +
                   "\n";
        default: return "print\n";
    }
}

std::vector<std::string> Options(Dice& dice) {
    std::vector<std::string> options;
    if (dice.chance(15)) {
        std::string refused = std::to_string(1 + dice.below(kMostRefusedEdit));
        if (dice.chance(50)) refused += "," + std::to_string(1 + dice.below(kMostRefusedEdit));
        options.insert(options.end(), {"--refuse-edit", refused});
    }
    if (dice.chance(20)) {
        options.insert(options.end(), {"--fail-toolkit", std::to_string(1 + dice.below(kMostFailingOperation))});
        if (dice.chance(50)) options.push_back("--retry");
    }
    return options;
}

}  // namespace

GeneratedSession GenerateSession(std::uint32_t seed) {
    Dice dice(seed);
    MeshMaker maker(dice);
    const int bones = 1 + dice.below(kMostBones);
    for (int i = 0; i < bones; ++i) maker.addBone();
    for (int i = dice.below(kMostFreePoints + 1); i > 0; --i) maker.newPoint();
    GeneratedSession session;
    session.mesh = maker.mesh(dice.below(kMostFaces + 1)).dump(1) + "\n";
    session.script = "rows\n";
    const int visible = std::max(1, bones / 2);
    for (int i = 1 + dice.below(kMostSteps); i > 0; --i) session.script += Step(dice, visible) + "rows\n";
    if (dice.chance(50)) session.script += "close\n";
    session.options = Options(dice);
    return session;
}

}  // namespace pe32
