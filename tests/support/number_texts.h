// JSON numbers in many forms, and what each stands for: the table every reader of a mesh file,
// in every build, is held to (every number read as std::from_chars reads its text).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct NumberForm {
    std::string name;
    std::vector<std::string> texts;  // each a JSON number
};

// Eighteen forms, `each` texts of each (a few forms have fewer: all there are): long fractions,
// leading zeros, exponents, signs, digits about as many as one word holds, and every edge of a
// double (subnormals, the smallest normal, the largest finite, halfway between two doubles, 2^53,
// 2^63 and 2^64 and their neighbours). Every text stands for a finite double or zero.
std::vector<NumberForm> NumberForms(std::size_t each);

// Texts too large for a double: each is refused.
std::vector<std::string> NumbersTooLarge();

// The double a JSON number's text stands for, as std::from_chars reads it; where from_chars finds
// it out of range, the C library's strtod says which way: zero of its sign for a number too small,
// nullopt for one too large.
std::optional<double> ExactValue(std::string_view text);

// Whether two doubles are the same bits (-0 is not 0).
bool SameDouble(double a, double b);

}  // namespace test_support
