/*
 * Makes number texts by form from a fixed seed, and reads such texts back to the double they stand
 * for. Each entry of kForms draws one text from the shared random source and its index;
 * NumberForms runs through the entries in order and draws again whenever ExactValue finds a text
 * too large. The texts that lie exactly between two doubles are computed in long double, which
 * must hold at least one bit more than a double for them to be exact.
 */
#include "tests/support/number_texts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "tests/support/seeded_random.h"

namespace test_support {
namespace {

double Bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The first draw fills bits 32 to 63, the second bits 1 to 32 and the last bit 0; where two
// overlap, at bit 32, they are XORed.
std::uint64_t Random64(SeededRandom& random) {
    return (std::uint64_t(random.Below(0xFFFFFFFFu)) << 32) ^ (std::uint64_t(random.Below(0xFFFFFFFFu)) << 1) ^
           random.Below(2);
}

// Any finite double, bit by bit.
double AnyDouble(SeededRandom& random) {
    // Infinities and NaNs have all eleven exponent bits set, about one pattern in 2048, so a
    // second draw is rare. Drawing bits rather than values spreads the numbers over all
    // magnitudes.
    for (;;) {
        const double value = Bits(Random64(random));
        if (std::isfinite(value)) return value;
    }
}

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double. It adds no terminating zero, so the string is built from the two ends.
std::string Shortest(double value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Printed(const char* format, int precision, double value) {
    char text[1100];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

// With firstNonZero the first digit is 1 to 9, which keeps a whole number free of the leading
// zeros JSON forbids and makes count the number of significant digits.
std::string Digits(SeededRandom& random, std::size_t count, bool firstNonZero) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += char('0' + (i == 0 && firstNonZero ? 1 + random.Below(9) : random.Below(10)));
    return digits;
}

// A negative exponent takes only a bare e or E, since "e+" before its minus sign would be no JSON
// number.
std::string Exponent(SeededRandom& random, int low, int high) {
    const int exponent = random.Between(low, high);
    const char* const marks[] = {"e", "E", "e+", "E+"};
    if (exponent < 0) return std::string(random.OneIn(2) ? "e" : "E") + "-" + std::to_string(-exponent);
    return marks[random.Below(4)] + std::to_string(exponent);
}

// The text must not carry a sign already.
std::string Signed(SeededRandom& random, const std::string& text) { return random.OneIn(2) ? "-" + text : text; }

// The digits of a whole number, written as digits, moved by a small amount.
std::string Moved(std::string digits, long long by) {
    // Added or taken one unit at a time from the last digit: the amounts are small.
    for (; by != 0; by += by < 0 ? 1 : -1) {
        std::size_t at = digits.size();
        if (by > 0) {
            while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
            // Every digit was a 9 and has turned to 0, so the number grows by one digit: "999"
            // becomes "000", then "1000".
            if (at == 0) digits.insert(digits.begin(), '1');
            else ++digits[at - 1];
        } else {
            while (at > 0 && digits[at - 1] == '0') digits[--at] = '9';
            // The borrow needs a digit other than 0 to end at, so the number must stay above zero
            // before each step down. "1000" becomes "0999" here, and the next line drops the
            // leading zero.
            --digits[at - 1];
            if (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
        }
    }
    return digits;
}

// The exact decimal of a long double, without the zeros its mantissa ends in.
std::string Exactly(long double value) {
    // Room for the 1100 decimals asked for plus sign, point and exponent. A midpoint between two
    // doubles has fewer than 800 significant digits, so nothing is rounded off.
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100Le", value);
    std::string exact = text;
    // Down to the digits that are not trailing zeros of the mantissa.
    const std::size_t e = exact.find('e');
    // "1.500e+00" becomes "1.5e+00" and "2.000e+00" becomes "2e+00". The point stops the loop, so
    // the digit before it survives even for zero.
    std::string mantissa = exact.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    return mantissa + exact.substr(e);
}

// The number halfway between a double and the next one up: the two are adjacent, so the midpoint
// has one bit more than a double and is exact in the x87's 64 bits.
std::string Halfway(double low) {
    // The largest double must not come in here, as its upper neighbour is infinity; the forms
    // below test for it first.
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    return Exactly((static_cast<long double>(low) + static_cast<long double>(high)) / 2);
}

using Make = std::string (*)(SeededRandom&, std::size_t);

// One kind of text. The index lets make take turns between variants, so a run of texts covers each
// of them without leaving it to chance.
struct Form {
    const char* name;
    Make make;
};

const Form kForms[] = {
    {"shortest text of any double", [](SeededRandom& r, std::size_t) { return Shortest(AnyDouble(r)); }},
    {"seventeen digits of any double", [](SeededRandom& r, std::size_t) { return Printed("%.*g", 17, AnyDouble(r)); }},
    {"long fraction after 0.", [](SeededRandom& r, std::size_t) { return "0." + Digits(r, 20 + r.Below(21), true); }},
    {"long fraction after -0.", [](SeededRandom& r, std::size_t) { return "-0." + Digits(r, 20 + r.Below(21), true); }},
    {"leading zeros then many digits",
     [](SeededRandom& r, std::size_t) {
         return Signed(r, "0." + std::string(1 + r.Below(17), '0') + Digits(r, 20 + r.Below(11), true));
     }},
    {"leading zeros then few digits",
     [](SeededRandom& r, std::size_t) {
         // At most nineteen digits after the zeros, so they fit a 64-bit integer, unlike the
         // longer runs of the form above.
         return Signed(r, "0." + std::string(1 + r.Below(30), '0') + Digits(r, 1 + r.Below(19), true));
     }},
    {"digits and an exponent",
     [](SeededRandom& r, std::size_t) {
         const std::string digits = Digits(r, 1 + r.Below(20), true);
         // The point falls before the last digit at the latest, so a fraction is never empty; 0
         // means no point. "12345" with 2 gives "12.345", or just "12" when the fraction is
         // dropped.
         const std::size_t point = r.Below(std::uint32_t(digits.size()));
         const std::string mantissa =
             point == 0 ? digits : digits.substr(0, point) + (r.OneIn(3) ? "" : "." + digits.substr(point));
         return Signed(r, mantissa + Exponent(r, -330, 310));
     }},
    {"long fraction after 0. with an exponent",
     [](SeededRandom& r, std::size_t) {
         return Signed(r, "0." + Digits(r, 20 + r.Below(11), true) + Exponent(r, -310, 310));
     }},
    {"long whole numbers", [](SeededRandom& r, std::size_t) { return Signed(r, Digits(r, 20 + r.Below(290), true)); }},
    {"whole numbers about 2^53",
     [](SeededRandom& r, std::size_t i) {
         // Each number comes twice, plain and with ".0", starting 600 below 2^53 and passing it
         // after index 1201. Beyond it odd numbers are ties: 9007199254740993 lies between two
         // doubles and reads as 9007199254740992.
         const std::uint64_t n = (std::uint64_t(1) << 53) + i / 2 - 600;
         return Signed(r, std::to_string(n) + (i % 2 ? ".0" : ""));
     }},
    {"whole numbers about 2^63 and 2^64",
     [](SeededRandom& r, std::size_t i) {
         const std::string power = i % 2 ? "9223372036854775808" : "18446744073709551616";  // 2^63, 2^64
         // Moved as text because 2^64 does not fit a 64-bit integer. Doubles just above 2^64 are
         // 4096 apart, so the farthest move up, 2048, lands on a tie.
         const std::string n = Moved(power, static_cast<long long>(r.Below(4097)) - 2048);
         return Signed(r, n + (r.OneIn(3) ? ".0" : (r.OneIn(2) ? "e0" : "")));
     }},
    {"subnormals",
     [](SeededRandom& r, std::size_t i) {
         // The mask keeps the 52 fraction bits and clears the exponent, which leaves a subnormal
         // or zero.
         const double value = Bits(Random64(r) & 0x000FFFFFFFFFFFFFull) * (r.OneIn(2) ? -1 : 1);
         if (i % 3 == 0) return Shortest(value);
         if (i % 3 == 1) return Printed("%.*e", 16 + int(r.Below(8)), value);
         return Halfway(std::fabs(value));
     }},
    {"about the smallest normal",
     [](SeededRandom& r, std::size_t i) {
         double value = std::numeric_limits<double>::min();
         // Up to 32 steps down, into the subnormals, or 31 up.
         for (int step = int(r.Below(64)) - 32; step != 0; step += step < 0 ? 1 : -1)
             value = std::nextafter(value, step < 0 ? 0.0 : 1.0);
         if (i % 3 == 0) return Shortest(value);
         if (i % 3 == 1) return Printed("%.*e", 16 + int(r.Below(10)), value);
         return Halfway(value);
     }},
    {"about the largest finite",
     [](SeededRandom& r, std::size_t i) {
         double value = std::numeric_limits<double>::max();
         for (int step = int(r.Below(64)); step > 0; --step) value = std::nextafter(value, 0.0);
         if (i % 3 == 0) return Signed(r, Shortest(value));
         if (i % 3 == 1) return Signed(r, Printed("%.*e", 16 + int(r.Below(10)), value));
         // Halfway below the largest: the last text that is not past it.
         return value == std::numeric_limits<double>::max() ? Shortest(value) : Halfway(value);
     }},
    {"halfway between two doubles",
     [](SeededRandom& r, std::size_t i) {
         const double low = std::fabs(AnyDouble(r));
         if (low == std::numeric_limits<double>::max()) return Shortest(low);
         std::string exact = Halfway(low);
         if (i % 3 == 0) return exact;
         // Just above halfway: one more digit at the end.
         const std::size_t e = exact.find('e');
         // "1.25e+00" becomes "1.25000001e+00" and "3e+00" becomes "3.000001e+00". A reader that
         // ignores far digits would take this for the tie and might round down.
         return exact.substr(0, e) + (exact.find('.') < e ? "" : ".") + "000001" + exact.substr(e);
     }},
    {"zeros of both signs",
     [](SeededRandom& r, std::size_t) {
         // Zero stays zero whatever its exponent, even one far outside a double's range, and keeps
         // its sign.
         const std::string zero = r.OneIn(2) ? "0" : "0." + std::string(1 + r.Below(40), '0');
         return Signed(r, zero + (r.OneIn(2) ? Exponent(r, -400000, 400000) : ""));
     }},
    {"nineteen and twenty digits",
     [](SeededRandom& r, std::size_t i) {
         // Nineteen digits always fit an unsigned 64-bit integer; twenty may not, as 2^64 is
         // 18446744073709551616.
         const std::string digits = i % 4 == 0 ? std::string(19 + i % 2, '9') : Digits(r, 19 + r.Below(2), true);
         const std::size_t point = r.Below(std::uint32_t(digits.size()));
         const std::string mantissa = point == 0 ? digits : digits.substr(0, point) + "." + digits.substr(point);
         return Signed(r, mantissa + (r.OneIn(2) ? Exponent(r, -300, 290) : ""));
     }},
    {"too small for a double",
     [](SeededRandom& r, std::size_t i) {
         // Below half the least subnormal, which is no number but zero.
         if (i % 4 == 0) return Signed(r, Halfway(0.0).substr(0, 4 + r.Below(20)) + "e-324");
         // Twenty digits with e-345 stay below 1e-325, under half the least subnormal (about
         // 2.47e-324), so they round to zero.
         return Signed(r, Digits(r, 1 + r.Below(20), true) + "e-" + std::to_string(345 + r.Below(100000)));
     }},
};

}  // namespace

std::vector<NumberForm> NumberForms(std::size_t each) {
    // One source serves all the forms in turn, so adding, moving or changing a form also changes
    // the texts of those after it.
    SeededRandom random(1729);
    std::vector<NumberForm> forms;
    for (const Form& form : kForms) {
        NumberForm made{form.name, {}};
        for (std::size_t i = 0; i < each; ++i) {
            std::string text;
            do text = form.make(random, i);  // a form made to reach past the largest is drawn again there
            while (!ExactValue(text));
            made.texts.push_back(std::move(text));
        }
        forms.push_back(std::move(made));
    }
    return forms;
}

std::vector<std::string> NumbersTooLarge() {
    const double largest = std::numeric_limits<double>::max();
    // Halfway between the largest finite and 2^1024 rounds up, to even, which is past it.
    const std::string past =
        Exactly((static_cast<long double>(largest) + std::ldexp(static_cast<long double>(1), 1024)) / 2);
    // The overflow comes from different places: the exponent, the last digits just past the
    // midpoint, an exponent beyond 32 bits, or, in the last text, thirty digits before an exponent
    // that is in range by itself.
    return {"1e309",
            "-1e309",
            "1.7976931348623159e308",
            "-1.7976931348623159e+308",
            past,
            "179769313486231580793728971405304" + std::string(276, '0'),
            "1e99999999999999999999",
            "0.0000000000000000000000000000001e400",
            "123456789012345678901234567890e300"};
}

// The text must already be a JSON number, as neither reader's end position is checked. from_chars
// leaves value alone when out of range, so strtod reads a copy that ends in a zero byte and
// answers infinity for a number too large.
std::optional<double> ExactValue(std::string_view text) {
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec == std::errc()) return value;
    const double either = std::strtod(std::string(text).c_str(), nullptr);
    if (std::isinf(either)) return std::nullopt;
    return either;
}

bool SameDouble(double a, double b) { return BitsOf(a) == BitsOf(b); }

}  // namespace test_support
