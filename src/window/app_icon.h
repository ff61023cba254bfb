#pragma once

#include <QIcon>

namespace quorvane {

// The application icon, drawn from the SVG kept in the program's resources at
// every size a desktop asks for.
[[nodiscard]] QIcon applicationIcon();

}  // namespace quorvane
