// Where the installer window goes on a screen, and at what size. The window's layout is made
// for 700 x 620; on a screen whose available area does not hold that with the window's frame
// (a laptop screen at 125 % or more), the window takes what the area holds, so that its title
// bar and its buttons stay on the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace installer::app {

// The size the window's layout is made for.
inline constexpr QSize kLayoutSize(700, 620);
// The window shrinks no further: the header, the status line, the buttons and the support
// line still have room.
inline constexpr QSize kSmallestSize(480, 320);

struct WindowPlacement {
    QPoint frame;  // the top-left corner of the window's frame, its title bar's included
    QSize size;    // the window without its frame
};

// The window's size and place in the `available` area of a screen whose logical pixels are
// `scale` device pixels, given the frame the window manager puts around it: the layout's size
// where it fits, otherwise as much as fits but not below the smallest size; centred where it
// fits, otherwise at the area's top or left edge, so that the title bar is never above the
// area. "Fits" is counted in device pixels, as the window system sees the window: Qt rounds a
// logical size to the nearest device pixel, so that 683 logical pixels at 1.5 ask for 1025 of
// a screen 1024 wide, while the area it reports is the device area rounded the same way.
WindowPlacement placeWindow(const QRect& available, const QMargins& frame, double scale);

}  // namespace installer::app
