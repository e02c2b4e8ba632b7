// Where the installer window goes in a screen's available area, and at what size.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "installer/app/window_placement.h"

namespace installer::app {
namespace {

struct PlacementCase {
    const char* name;
    QRect available;
    QMargins frame;
    QPoint expectedFrame;
    QSize expectedSize;
};

const QMargins kTitleBar(0, 40, 0, 0);

const PlacementCase kCases[] = {
    {"large screen: the layout's size, centred", QRect(0, 25, 1920, 1055), kTitleBar,
     QPoint(610, 222), QSize(700, 620)},
    {"second screen: centred in its own area", QRect(1920, 0, 1280, 800), kTitleBar,
     QPoint(2210, 70), QSize(700, 620)},
    {"exactly the layout with its title bar", QRect(0, 0, 700, 660), kTitleBar, QPoint(0, 0),
     QSize(700, 620)},
    {"1366 x 768 at 125 %: lower, at the top", QRect(0, 24, 1093, 590), kTitleBar, QPoint(196, 24),
     QSize(700, 550)},
    {"a frame on every side", QRect(0, 0, 1093, 590), QMargins(1, 30, 1, 1), QPoint(195, 0),
     QSize(700, 559)},
    {"1024 x 768 at 150 %: narrower and lower", QRect(0, 0, 683, 488), kTitleBar, QPoint(0, 0),
     QSize(683, 448)},
    {"smaller than the smallest window: at the top-left corner", QRect(10, 20, 400, 300), kTitleBar,
     QPoint(10, 20), QSize(480, 320)},
};

class Placement : public testing::TestWithParam<PlacementCase> {};

// The expected place and size; and wherever the area holds the smallest window, the window
// with its frame lies within the area, so that its title bar and its foot are on the screen.
TEST_P(Placement, KeepsTheWindowWithinTheAvailableArea) {
    const PlacementCase& c = GetParam();
    WindowPlacement placement = placeWindow(c.available, c.frame);
    EXPECT_EQ(placement.frame, c.expectedFrame);
    EXPECT_EQ(placement.size, c.expectedSize);
    EXPECT_GE(placement.frame.y(), c.available.top());
    QSize room = c.available.size().shrunkBy(c.frame);
    if (room.boundedTo(kSmallestSize) == kSmallestSize) {
        EXPECT_TRUE(c.available.contains(QRect(placement.frame, placement.size.grownBy(c.frame))));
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
