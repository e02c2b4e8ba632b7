#include "installer/app/window_placement.h"

#include <algorithm>

namespace installer::app {

WindowPlacement placeWindow(const QRect& available, const QMargins& frame) {
    QSize size = kLayoutSize.boundedTo(available.size().shrunkBy(frame)).expandedTo(kSmallestSize);
    QSize outer = size.grownBy(frame);
    QPoint offset(std::max(0, (available.width() - outer.width()) / 2),
                  std::max(0, (available.height() - outer.height()) / 2));
    return {available.topLeft() + offset, size};
}

}  // namespace installer::app
