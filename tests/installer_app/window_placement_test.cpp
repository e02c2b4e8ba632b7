// Where the installer window goes in a screen's available area, and at what size.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "installer/app/window_placement.h"

namespace installer::app {
namespace {

// A screen's available area is given as the window system has it, in device pixels; Qt
// reports it in logical pixels, each length rounded to the nearest whole one.
struct PlacementCase {
    const char* name;
    QRect device;
    double scale;  // device pixels per logical pixel
    QMargins frame;
    QPoint expectedFrame;
    QSize expectedSize;
};

const QMargins kTitleBar(0, 40, 0, 0);

const PlacementCase kCases[] = {
    {"large screen: the layout's size, centred", QRect(0, 25, 1920, 1055), 1, kTitleBar,
     QPoint(610, 222), QSize(700, 620)},
    {"second screen: centred in its own area", QRect(1920, 0, 1280, 800), 1, kTitleBar,
     QPoint(2210, 70), QSize(700, 620)},
    {"exactly the layout with its title bar", QRect(0, 0, 700, 660), 1, kTitleBar, QPoint(0, 0),
     QSize(700, 620)},
    {"the layout at 200 %", QRect(0, 0, 2560, 1400), 2, kTitleBar, QPoint(290, 20),
     QSize(700, 620)},
    {"1366 x 768 at 125 %: lower, at the top", QRect(0, 30, 1366, 738), 1.25, kTitleBar,
     QPoint(196, 24), QSize(700, 549)},
    {"a frame on every side", QRect(0, 0, 1093, 590), 1, QMargins(1, 30, 1, 1), QPoint(195, 0),
     QSize(700, 559)},
    {"1024 x 768 at 150 %: narrower and lower, within 1024 device pixels", QRect(0, 0, 1024, 732),
     1.5, kTitleBar, QPoint(0, 0), QSize(682, 448)},
    {"1025 x 733 at 150 %, which Qt reports as 683 wide too", QRect(0, 0, 1025, 733), 1.5,
     kTitleBar, QPoint(0, 0), QSize(682, 448)},
    {"1280 x 800 at 200 %", QRect(0, 0, 1280, 800), 2, kTitleBar, QPoint(0, 0), QSize(639, 359)},
    {"smaller than the smallest window: at the top-left corner", QRect(10, 20, 400, 300), 1,
     kTitleBar, QPoint(10, 20), QSize(480, 320)},
};

QRect logical(const QRect& device, double scale) {
    return QRect((QPointF(device.topLeft()) / scale).toPoint(),
                 (QSizeF(device.size()) / scale).toSize());
}

class Placement : public testing::TestWithParam<PlacementCase> {};

// The expected place and size; and wherever the area holds the smallest window, the window
// with its frame lies within the area, so that its title bar and its foot are on the screen,
// in logical pixels and in the device pixels that Qt asks the window system for.
TEST_P(Placement, KeepsTheWindowWithinTheAvailableArea) {
    const PlacementCase& c = GetParam();
    QRect available = logical(c.device, c.scale);
    WindowPlacement placement = placeWindow(available, c.frame, c.scale);
    EXPECT_EQ(placement.frame, c.expectedFrame);
    EXPECT_EQ(placement.size, c.expectedSize);
    EXPECT_GE(placement.frame.y(), available.top());
    QSize room = available.size().shrunkBy(c.frame);
    if (room.boundedTo(kSmallestSize) == kSmallestSize) {
        QSize outer = placement.size.grownBy(c.frame);
        EXPECT_TRUE(available.contains(QRect(placement.frame, outer)));
        QSize asked = outer * c.scale;
        EXPECT_EQ(asked.boundedTo(c.device.size()), asked)
            << asked.width() << " x " << asked.height() << " device pixels";
    }
}

std::string caseName(const testing::TestParamInfo<PlacementCase>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, Placement, testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace installer::app
