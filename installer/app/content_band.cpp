#include "installer/app/content_band.h"

#include <algorithm>
#include <iterator>

#include "installer/app/installer_style.h"
#include "installer/app/labels.h"
#include "installer/app/qt_text.h"
#include "installer/app/texts.h"
#include "installer/app/window_placement.h"

namespace installer::app {
namespace {

// The header: the rule's row under the title, and the version chip, beside the title or, where
// it would meet the title, below it.
constexpr int kRuleTop = 112;
constexpr QSize kChipSize(162, 29);
constexpr int kChipBesideTitle = 57;  // the chip's top, its right side at the right margin
constexpr QPoint kChipBelowTitle(92, 104);
constexpr int kBelowChip = 13;
// From the rule to the requirements card, from the card to the steps heading, from the heading
// to the step cards, and below the last step card.
constexpr int kAboveRequirements = 20;
constexpr int kAboveSteps = 18;
constexpr int kAboveStepCards = 36;
constexpr int kBelowStepCards = 14;
// The requirements card: its columns' inset and the gap between them, a column's heading and
// text (the widths the layout gives the needs' at most), the scope's width, a column's height
// with the space below it, and the card's height with its columns side by side.
constexpr int kColumnInset = 16;
constexpr int kColumnGap = 15;
constexpr QRect kHeading(0, 12, 245, 14);
constexpr QRect kText(0, 32, 360, 20);
constexpr int kColumnHeight = 50;
constexpr int kRequirementsHeight = 66;
constexpr int kScopeWidth = 237;
// The step cards: their size, the gaps between them, and their texts' column.
constexpr int kStepHeight = 72;
constexpr int kStepGap = 20;
constexpr int kStepPitch = kStepHeight + 10;
constexpr int kStepTextLeft = 52;
constexpr int kStepTextRight = 14;

QFont bandFont(int size, QFont::Weight weight) {
    return InstallerStyle::font(size, weight);
}

}  // namespace

ContentBand::ContentBand(const std::string& version) : InstallerSurface(0, nullptr) {
    addHeader(version);
    addRequirements();
    addSteps();
    // Every label has a frame before the band is first shown: Qt drops the contents margins of
    // a label shown at no size.
    arrange(kLayoutSize.width());
}

int ContentBand::arrange(int width) {
    int right = width - kMargin;
    int ruleTop = arrangeHeader(right);
    int requirementsBottom = arrangeRequirements(ruleTop + kAboveRequirements, right);
    return arrangeSteps(requirementsBottom + kAboveSteps, right) + kBelowStepCards;
}

void ContentBand::addHeader(const std::string& version) {
    auto* tile = new InstallerCard(QRect(28, 48, 48, 48), true, this);
    const QColor accent = InstallerStyle::accent();
    place(qt(texts::kMonogram), {bandFont(20, QFont::Bold), accent}, tile, QRect(0, 11, 48, 28),
          Qt::AlignHCenter);
    eyebrow_ = place(qt(texts::kEyebrow), {bandFont(10, QFont::Medium), InstallerStyle::muted()},
                     this, QRect());
    place(qt(texts::kTitleFirst), {bandFont(30, QFont::Bold), InstallerStyle::white()}, this,
          QRect(90, 60, 150, 39));
    titleEnd_ = place(qt(texts::kTitleSecond), {bandFont(30, QFont::Bold), accent}, this,
                      QRect(229, 60, 120, 39));
    chip_ = new InstallerCard(QRect(), false, this);
    place(QString::fromStdString(version) + qt(texts::kVersionSuffix),
          {InstallerStyle::monospacedFont(10, QFont::Medium), accent}, chip_,
          QRect(0, 7, kChipSize.width(), 16), Qt::AlignHCenter);
    rule_ = new InstallerRule(this);
}

void ContentBand::addRequirements() {
    requirements_ = new InstallerCard(QRect(), false, this);
    const Look heading{bandFont(9, QFont::DemiBold), InstallerStyle::muted()};
    needs_ = {
        place(qt(texts::kRequirementsHeading), heading, requirements_, QRect()),
        place(qt(texts::kRequirements), {bandFont(13, QFont::Medium), InstallerStyle::white()},
              requirements_, QRect())};
    scope_ = {place(qt(texts::kScopeHeading), heading, requirements_, QRect()),
              place(qt(texts::kScope), {bandFont(12, QFont::Normal), InstallerStyle::muted()},
                    requirements_, QRect())};
}

// The steps heading, then one card per step.
void ContentBand::addSteps() {
    int count = static_cast<int>(std::size(texts::kSteps));
    QString heading = qt(texts::kStepsHeadingStart) + ' ' + QString::number(count) + ' ' +
                      qt(texts::kStepsHeadingEnd);
    stepsHeading_ =
        place(heading, {bandFont(17, QFont::DemiBold), InstallerStyle::white()}, this, QRect());
    for (const texts::Step& step : texts::kSteps) {
        auto* card = new InstallerCard(QRect(), false, this);
        steps_.push_back(
            {card,
             place(qt(step.number), {bandFont(12, QFont::DemiBold), InstallerStyle::accent()}, card,
                   QRect(14, 14, 27, 20)),
             place(qt(step.title), {bandFont(13, QFont::DemiBold), InstallerStyle::white()}, card,
                   QRect()),
             place(qt(step.description), {bandFont(11, QFont::Normal), InstallerStyle::muted()},
                   card, QRect())});
    }
}

// The eyebrow, the chip and the rule, up to `right`; returns the rule's row.
int ContentBand::arrangeHeader(int right) {
    eyebrow_->setGeometry(92, 40, std::min(380, right - 92), 16);
    QRect beside(QPoint(right - kChipSize.width(), kChipBesideTitle), kChipSize);
    int ruleTop = kRuleTop;
    if (beside.left() > titleEnd_->geometry().right()) {
        chip_->setGeometry(beside);
    } else {
        chip_->setGeometry(QRect(kChipBelowTitle, kChipSize));
        ruleTop = kChipBelowTitle.y() + kChipSize.height() + kBelowChip;
    }
    rule_->setGeometry(kMargin, ruleTop, right - kMargin, 1);
    return ruleTop;
}

// The requirements card from `top`: the needs and the scope side by side, the scope at the
// card's right, or one above the other where side by side a text would not show whole; returns
// the card's bottom.
int ContentBand::arrangeRequirements(int top, int right) {
    int width = right - kMargin;
    auto put = [](const Column& column, QPoint at, int columnWidth) {
        column.heading->setGeometry(at.x(), at.y() + kHeading.y(),
                                    std::min(kHeading.width(), columnWidth), kHeading.height());
        column.text->setGeometry(at.x(), at.y() + kText.y(), std::min(kText.width(), columnWidth),
                                 kText.height());
    };
    int scopeLeft = width - kColumnInset - kScopeWidth;
    put(needs_, QPoint(kColumnInset, 0), scopeLeft - kColumnGap - kColumnInset);
    put(scope_, QPoint(scopeLeft, 0), kScopeWidth);
    bool sideBySide = true;
    for (const Column& column : {needs_, scope_}) {
        for (QLabel* label : {column.heading, column.text}) {
            sideBySide = sideBySide && showsWhole(*label, label->size());
        }
    }
    int height = kRequirementsHeight;
    if (!sideBySide) {
        int inner = width - 2 * kColumnInset;
        put(needs_, QPoint(kColumnInset, 0), inner);
        put(scope_, QPoint(kColumnInset, kColumnHeight), inner);
        height += kColumnHeight;
    }
    requirements_->setGeometry(kMargin, top, width, height);
    return top + height;
}

// The steps heading from `top`, then the step cards two to a line, or one to a line where two
// would not show a step's texts whole; returns the last card's bottom.
int ContentBand::arrangeSteps(int top, int right) {
    stepsHeading_->setGeometry(kMargin, top, std::min(420, right - kMargin), 25);
    int inner = right - kMargin;
    auto fit = [](const StepCard& step, int width) {
        int textWidth = width - kStepTextLeft - kStepTextRight;
        step.title->setGeometry(kStepTextLeft, 11, textWidth, 22);
        step.description->setGeometry(kStepTextLeft, 34, textWidth, 33);
        return showsWhole(*step.title, step.title->size()) &&
               showsWhole(*step.description, step.description->size());
    };
    int width = (inner - kStepGap) / 2;
    int perLine = 2;
    for (const StepCard& step : steps_) {
        if (!fit(step, width)) perLine = 1;
    }
    if (perLine == 1) {
        width = inner;
        for (const StepCard& step : steps_) fit(step, width);
    }
    int bottom = top;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        int column = static_cast<int>(i) % perLine;
        int line = static_cast<int>(i) / perLine;
        QRect frame(kMargin + column * (width + kStepGap),
                    top + kAboveStepCards + line * kStepPitch, width, kStepHeight);
        steps_[i].card->setGeometry(frame);
        bottom = frame.bottom() + 1;
    }
    return bottom;
}

}  // namespace installer::app
