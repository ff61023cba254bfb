#pragma once

#include <optional>
#include <string>

namespace quorvane {

// Saves pasted sequences as a temporary file: `startDirectory` + `temporaryName`
// + "." + extension, where the extension (also stored in `extensionField`) is
// "fas" when the text holds a ">" anywhere and "txt" otherwise. Every line
// feed is written as carriage return + line feed. A symbolic link at that
// name is not followed. Returns the path, or nothing when the file cannot be
// created or written (`error` then says why).
[[nodiscard]] std::optional<std::string> savePastedText(const std::string& text, const std::string& startDirectory,
                                                        const std::string& temporaryName,
                                                        std::string& extensionField, std::string& error);

}  // namespace quorvane
