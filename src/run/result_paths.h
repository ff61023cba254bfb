#pragma once

#include <string>
#include <vector>

namespace quorvane {

// Result paths checked against each other before a run: two that name the
// same file (the same name in the same folder, however the folder is
// spelled: "./x" and "x", a link to the folder) would have one result
// replace the other. Returns the problem ("" when there is none): a folder
// that does not exist, or the two paths that collide.
[[nodiscard]] std::string resultPathProblem(const std::vector<std::string>& paths);

}  // namespace quorvane
