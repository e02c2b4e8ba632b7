// Everything of the installer window above its foot: the header with the version chip, the
// requirements card and the steps, on a band of the background that the window scrolls.
// Its elements are laid out for the window's width. At the layout's 700 pixels they take the
// layout's frames; narrower, the rule and the cards take the width within the margins, and
// where texts side by side would no longer show whole, the version chip goes below the title,
// the requirements' two columns one above the other and the steps one to a line.
#pragma once

#include <QLabel>
#include <string>
#include <vector>

#include "installer/app/installer_card.h"
#include "installer/app/installer_surface.h"

namespace installer::app {

// Between the window's sides and its rules, cards and texts.
inline constexpr int kMargin = 28;

class ContentBand : public InstallerSurface {
    Q_OBJECT

  public:
    // `version` is the release the build installs, shown in the chip.
    explicit ContentBand(const std::string& version);

    // Lays the elements out for a window `width` wide, whose right margin also holds a
    // vertical scroll bar when there is one, and returns the height they take.
    int arrange(int width);

  private:
    // A heading over its text, in the requirements card.
    struct Column {
        QLabel* heading;
        QLabel* text;
    };
    struct StepCard {
        InstallerCard* card;
        QLabel* number;
        QLabel* title;
        QLabel* description;
    };

    void addHeader(const std::string& version);
    void addRequirements();
    void addSteps();
    int arrangeHeader(int right);
    int arrangeRequirements(int top, int right);
    int arrangeSteps(int top, int right);

    QLabel* eyebrow_ = nullptr;
    QLabel* titleEnd_ = nullptr;
    InstallerCard* chip_ = nullptr;
    QWidget* rule_ = nullptr;
    InstallerCard* requirements_ = nullptr;
    Column needs_{};
    Column scope_{};
    QLabel* stepsHeading_ = nullptr;
    std::vector<StepCard> steps_;
};

}  // namespace installer::app
