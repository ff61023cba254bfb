#include "output_window/dialog_units.h"

#include <QFontMetrics>
#include <algorithm>

namespace quorvane {

namespace {

// a * b / c, rounded to the nearest integer.
int scaleRounded(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // Half of (the average width of the 52 Latin letters, plus one): the
    // usual measure of a dialog font's character width.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = std::max(1, (letters / 26 + 1) / 2);
    baseY_ = std::max(1, metrics.height());
}

int DialogUnits::x(int units) const { return scaleRounded(units, baseX_, 4); }

int DialogUnits::y(int units) const { return scaleRounded(units, baseY_, 8); }

QSize DialogUnits::size(int width, int height) const { return {x(width), y(height)}; }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    return {x(left), y(top), x(width), y(height)};
}

}  // namespace quorvane
