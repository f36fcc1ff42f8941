#include "formats/meshjson/mesh_attributes.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "base/text/visible_text.h"
#include "standins/mesh/mesh.h"

namespace meshjson {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a number's text that from_chars finds out of range stands for a number below 1 (too
// small for a double) rather than above (too large): where its first significant digit stands
// from the decimal point, moved by the exponent. Its digits are not all zero, or it would be in
// range.
bool BelowOne(std::string_view text) {
    std::size_t at = text.starts_with('-') ? 1 : 0;
    const std::size_t integer = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    const std::size_t point = at;
    long long place = 0;  // of the first significant digit: 0 the units, 1 the tens, -1 the tenths
    std::size_t first = integer;
    while (first < point && text[first] == '0') ++first;
    if (first < point) {
        place = static_cast<long long>(point - first) - 1;
    } else if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t fraction = at;
        while (at < text.size() && text[at] == '0') ++at;
        place = -static_cast<long long>(at - fraction) - 1;
    }
    while (at < text.size() && text[at] != 'e' && text[at] != 'E') ++at;
    long long exponent = 0;
    if (at < text.size()) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        // Beyond a few thousand, the exponent says all; it is held there.
        constexpr long long kEnough = 1'000'000;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            exponent = std::min(kEnough, exponent * 10 + (text[at] - '0'));
        if (negative) exponent = -exponent;
    }
    return place + exponent < 0;
}

}  // namespace

std::optional<double> NumberOfText(std::string_view text) {
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec == std::errc()) return value;
    if (read.ec == std::errc::result_out_of_range && BelowOne(text)) return text.starts_with('-') ? -0.0 : 0.0;
    return std::nullopt;
}

double NumberOfWhole(std::uint64_t whole) {
    // Two halves each exactly a double, and one rounding where they are added.
    constexpr double kHalf = 4294967296.0;
    return double(std::uint32_t(whole >> 32)) * kHalf + double(std::uint32_t(whole));
}

double NumberOfWhole(std::int64_t whole) {
    return whole < 0 ? -NumberOfWhole(std::uint64_t(0) - std::uint64_t(whole)) : NumberOfWhole(std::uint64_t(whole));
}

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
