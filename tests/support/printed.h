#pragma once

#include <cstdio>
#include <string>

namespace quorvane::testing {

// A number as the C "%f" conversion writes it: how the result files show it.
inline std::string printed(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace quorvane::testing
