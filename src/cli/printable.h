#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Messages quote record names and paths taken from the inputs: a control
// byte in them (an escape sequence, a lone carriage return, NUL) would act
// on the terminal instead of being read. Each is shown as \xNN.
[[nodiscard]] std::string printable(std::string_view text);

}  // namespace quorvane
