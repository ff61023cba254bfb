#pragma once

#include <cstddef>
#include <string>

namespace quorvane {

// Longest text appendFixed6 can produce: DBL_MAX has 309 integer digits.
inline constexpr std::size_t kMaxFixed6Length = 1 + 309 + 1 + 6;

// Writes `value` as the C "%f" conversion does (six decimals, "." as decimal
// mark) into `out`, which must have room for kMaxFixed6Length bytes; returns
// the length. Infinities and not-a-numbers come out as the C library's printf
// writes them ("inf", "-inf", "nan", "-nan").
std::size_t formatFixed6(double value, char* out);

// The same, appended to `text`.
void appendFixed6(std::string& text, double value);

}  // namespace quorvane
