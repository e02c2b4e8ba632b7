#include "installer/app/window_placement.h"

#include <algorithm>
#include <cmath>

namespace installer::app {
namespace {

// Qt turns a length in device pixels into logical ones, and back, by rounding to the nearest
// whole number, a half upwards. The functions below invert that rounding; the slack keeps a
// product such as 1093 x 1.25, which binary floating point holds a little off, on its side.
constexpr double kSlack = 1e-3;

// The fewest device pixels that Qt reports as `logical` pixels at `scale`.
int fewestDevicePixels(int logical, double scale) {
    return static_cast<int>(std::ceil((logical - 0.5) * scale - kSlack));
}

// The most device pixels that Qt reports as `logical` pixels at `scale`.
int mostDevicePixels(int logical, double scale) {
    return static_cast<int>(std::ceil((logical + 0.5) * scale - kSlack)) - 1;
}

// The most logical pixels that Qt turns into at most `device` device pixels at `scale`.
int mostLogicalPixels(int device, double scale) {
    return static_cast<int>(std::ceil((device + 0.5) / scale - kSlack)) - 1;
}

// The window's room in one direction: the least area the screen may have less the most frame
// the window manager may draw, in device pixels, as logical pixels.
int room(int available, int frame, double scale) {
    return mostLogicalPixels(fewestDevicePixels(available, scale) - mostDevicePixels(frame, scale),
                             scale);
}

}  // namespace

WindowPlacement placeWindow(const QRect& available, const QMargins& frame, double scale) {
    QSize fits(room(available.width(), frame.left() + frame.right(), scale),
               room(available.height(), frame.top() + frame.bottom(), scale));
    QSize size = kLayoutSize.boundedTo(fits).expandedTo(kSmallestSize);
    QSize outer = size.grownBy(frame);
    QPoint offset(std::max(0, (available.width() - outer.width()) / 2),
                  std::max(0, (available.height() - outer.height()) / 2));
    return {available.topLeft() + offset, size};
}

}  // namespace installer::app
