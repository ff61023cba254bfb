#include "run/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvane {

std::size_t formatFixed6(double value, char* out) {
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
