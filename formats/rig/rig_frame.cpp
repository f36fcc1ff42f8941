/*
 * Turns bind rotations and rig spaces into tag text and back. Both readers split the text with
 * Numbers, then check the values, and any failure comes back as nullopt. The writers check
 * nothing, so a rotation off unit length is written but will not read back.
 */
#include "formats/rig/rig_frame.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace rig {
namespace {

// Bounds the error of the squared length, not the length: w = 1.000001 alone squares to about
// 1.000002 and is refused.
constexpr double kUnitLengthTolerance = 1e-6;

std::string Number(double value) {
    char buffer[32];
    // Without a format or precision, to_chars gives the shortest text that reads back exactly, at
    // most 24 characters for a double, and adds no terminator.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Exactly `count` finite numbers, one space between each two, nothing else.
template <std::size_t count>
std::optional<std::array<double, count>> Numbers(std::string_view text) {
    std::array<double, count> numbers{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (at == end || *at != ' ') return std::nullopt;
            ++at;
        }
        const auto result = std::from_chars(at, end, numbers[i]);
        // from_chars also accepts "inf" and "nan", hence the finite check.
        if (result.ec != std::errc() || !std::isfinite(numbers[i])) return std::nullopt;
        at = result.ptr;
    }
    if (at != end) return std::nullopt;
    return numbers;
}

bool UnitLength(const Quaternion& q) {
    return std::abs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1) <= kUnitLengthTolerance;
}

std::string QuaternionText(const Quaternion& q) {
    return Number(q.x) + " " + Number(q.y) + " " + Number(q.z) + " " + Number(q.w);
}

}  // namespace

std::string BindFrameText(const Quaternion& rotation) { return QuaternionText(rotation); }

std::optional<Quaternion> ReadBindFrame(std::string_view text) {
    const auto numbers = Numbers<4>(text);
    if (!numbers) return std::nullopt;
    const Quaternion q{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
    if (!UnitLength(q)) return std::nullopt;
    return q;
}

// The scale must stay first, as ReadRigSpace takes it from index 0; a default space gives "1 0 0 0
// 1".
std::string RigSpaceText(const RigSpace& space) {
    return Number(space.metresPerUnit) + " " + QuaternionText(space.toMetresYUp);
}

std::optional<RigSpace> ReadRigSpace(std::string_view text) {
    const auto numbers = Numbers<5>(text);
    if (!numbers || !((*numbers)[0] > 0)) return std::nullopt;
    const RigSpace space{(*numbers)[0], {(*numbers)[1], (*numbers)[2], (*numbers)[3], (*numbers)[4]}};
    if (!UnitLength(space.toMetresYUp)) return std::nullopt;
    return space;
}

}  // namespace rig
