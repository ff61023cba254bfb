#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace quorvane {

// Converts dialog-template units to pixels from the metrics of a dialog's
// font: a horizontal unit is a quarter of the font's average character width,
// a vertical unit an eighth of its height. Laying the windows out this way
// keeps their proportions whatever font the desktop uses.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    [[nodiscard]] int baseX() const { return baseX_; }
    [[nodiscard]] int baseY() const { return baseY_; }

    [[nodiscard]] int x(int units) const;
    [[nodiscard]] int y(int units) const;
    [[nodiscard]] QSize size(int width, int height) const;
    [[nodiscard]] QRect rect(int left, int top, int width, int height) const;

private:
    int baseX_;
    int baseY_;
};

}  // namespace quorvane
