#include "results/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quorvane {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of 0 <= value < 1000 rounded to six decimals, from one product:
// value x 10^6 is below 2^30, so the product's rounding error is under 2^-23
// and only a fractional part within 10^-6 of one half leaves the rounding in
// doubt (to_chars then decides from the exact value). Returns 0 then.
std::size_t formatSmallFixed6(double value, char* out) {
    const double scaled = value * 1e6;
    // Truncation is the floor here: the value is not negative.
    const auto whole = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < 1e-6) return 0;
    const std::uint64_t units = whole + (fraction > 0.5 ? 1u : 0u);
    const std::uint64_t integer = units / 1000000u;
    const std::uint64_t decimals = units - integer * 1000000u;
    char* p = out;
    if (integer >= 100) *p++ = static_cast<char>('0' + integer / 100);
    if (integer >= 10) *p++ = static_cast<char>('0' + integer / 10 % 10);
    *p++ = static_cast<char>('0' + integer % 10);
    *p++ = '.';
    // The six decimals two at a time.
    const std::uint64_t high = decimals / 10000u;
    const std::uint64_t rest = decimals - high * 10000u;
    const std::uint64_t middle = rest / 100u;
    std::memcpy(p, kDigitPairs + 2 * high, 2);
    std::memcpy(p + 2, kDigitPairs + 2 * middle, 2);
    std::memcpy(p + 4, kDigitPairs + 2 * (rest - middle * 100u), 2);
    return static_cast<std::size_t>(p + 6 - out);
}

}  // namespace

std::size_t formatFixed6(double value, char* out) {
    // Scores and indices are nearly all small and positive.
    if (value >= 0.0 && value < 999.0 && !std::signbit(value)) {
        if (const std::size_t length = formatSmallFixed6(value, out); length > 0) return length;
    }
    if (std::isfinite(value)) {
        // For finite values std::to_chars in fixed notation with precision 6
        // gives exactly the digits of "%f", and needs no locale.
        const auto result = std::to_chars(out, out + kMaxFixed6Length, value, std::chars_format::fixed, 6);
        return static_cast<std::size_t>(result.ptr - out);
    }
    const int length = std::snprintf(out, kMaxFixed6Length, "%f", value);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void appendFixed6(std::string& text, double value) {
    char buffer[kMaxFixed6Length + 1];
    text.append(buffer, formatFixed6(value, buffer));
}

}  // namespace quorvane
