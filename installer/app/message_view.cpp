#include "installer/app/message_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <algorithm>

#include "installer/app/installer_style.h"
#include "installer/app/qt_text.h"
#include "installer/app/text_fitting.h"
#include "installer/app/texts.h"

namespace installer::app {
namespace {

// The message's width, and the lines it shows at least and at most before it scrolls.
constexpr int kMessageWidth = 380;
constexpr int kFewestLines = 3;
constexpr int kMostLines = 10;

}  // namespace

MessageView::MessageView(const QString& message, QWidget* window)
    : QDialog(window), message_(new QPlainTextEdit(message)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(qt(texts::kWindowTitle));

    auto* icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    auto* title = new QLabel(qt(texts::kMessageTitle));
    title->setFont(InstallerStyle::font(13, QFont::DemiBold));
    auto* advice = new QLabel(qt(texts::kMessageAdvice));
    advice->setWordWrap(true);

    message_->setReadOnly(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->setAccessibleName(qt(texts::kMessageTitle));
    fitMessage();

    // Return closes the view wherever the focus is, as it closes the alerts (neither button
    // becomes the default with the focus); Space presses the focused button.
    copy_ = new QPushButton(qt(texts::kCopyMessage));
    copy_->setAutoDefault(false);
    connect(copy_, &QPushButton::clicked, this, &MessageView::copy);
    auto* close = new QPushButton(qt(texts::kCloseMessage));
    close->setAutoDefault(false);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(12);
    grid->addWidget(icon, 0, 0, 4, 1);
    grid->addWidget(title, 0, 1);
    grid->addWidget(advice, 1, 1);
    grid->addWidget(message_, 2, 1);
    grid->addLayout(buttons, 3, 1);
    // The message has the focus first, so that the keys select and scroll it at once; Tab goes
    // on to the copy button, then to the close button.
    message_->setFocus();
}

// The message's box: as wide as the view's column, as high as the message's lines within the
// fewest and the most; the lines are counted at the width left beside a scroll bar.
void MessageView::fitMessage() {
    int chrome =
        2 * (static_cast<int>(message_->document()->documentMargin()) + message_->frameWidth());
    int width = kMessageWidth - chrome -
                message_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, message_);
    int lines = std::clamp(brokenLines(message_->toPlainText(), message_->font(), width),
                           kFewestLines, kMostLines);
    message_->setFixedSize(kMessageWidth,
                           lines * QFontMetrics(message_->font()).lineSpacing() + chrome);
}

void MessageView::copy() {
    QApplication::clipboard()->setText(message_->toPlainText());
    copy_->setText(qt(texts::kMessageCopied));
}

}  // namespace installer::app
