#include "installer/app/installer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <iterator>

#include "installer/app/drawing.h"
#include "installer/app/installer_card.h"
#include "installer/app/installer_style.h"
#include "installer/app/installer_surface.h"
#include "installer/app/qt_text.h"
#include "installer/app/text_fitting.h"
#include "installer/app/texts.h"
#include "installer/app/window_placement.h"

namespace installer::app {
namespace {

constexpr int kMargin = 28;
// The foot (the status card, the buttons and the support line) is the layout's last 200 rows.
constexpr int kFootTop = 420;
constexpr int kFootHeight = 200;
// The height of the title bar a window manager puts over the window, as far as its placement
// counts it when the platform does not know it yet.
constexpr int kTitleBarAllowance = 40;

// Title bar with the close and minimise buttons, neither resizing nor maximising.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// The accent disc left of the status line.
class StatusDot : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawDot(painter, size());
    }
};

// A separator rule.
class Rule : public QWidget {
  public:
    Rule(const QRect& frame, QWidget* parent) : QWidget(parent) { setGeometry(frame); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawRule(painter, size());
    }
};

// The frames of the foot's elements, in the foot (the layout's rows less 420), for a window
// `width` wide: the status card, the rule and the contact line span the width within the
// margins, and the two buttons share it as 352 and 280 pixels do at the layout's width of 700.
struct FootFrames {
    QRect statusCard;
    QRect status;  // in the status card
    QRect primary;
    QRect guide;
    QRect rule;
    QRect contact;
};

FootFrames footFrames(int width) {
    constexpr int kGap = 12;
    int inner = width - 2 * kMargin;
    int buttons = inner - kGap;
    int primary = buttons * 352 / (352 + 280);
    FootFrames frames;
    frames.statusCard = QRect(kMargin, 10, inner, 52);
    frames.status = QRect(36, 9, inner - 52, 38);
    frames.primary = QRect(kMargin, 76, primary, 44);
    frames.guide = QRect(kMargin + primary + kGap, 76, buttons - primary, 44);
    frames.rule = QRect(kMargin, 138, inner, 1);
    frames.contact = QRect(width - kMargin - 448, 154, 448, 23);
    return frames;
}

// How a label looks: its font, whose pixel size is the label's one size, and its colour.
struct Look {
    QFont font;
    QColor colour;
};

// A label from the factory in `look`, with its alignment and frame inside `parent`.
QLabel* place(const QString& content, const Look& look, QWidget* parent, const QRect& frame,
              Qt::Alignment alignment = Qt::AlignLeft) {
    QLabel* label = text(content, look.font.pixelSize(), look.colour);
    label->setParent(parent);
    label->setFont(look.font);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(frame);
    return label;
}

QColor white() {
    return InstallerStyle::white();
}
QColor accent() {
    return InstallerStyle::accent();
}
QColor muted() {
    return InstallerStyle::muted();
}

QFont system(int size, QFont::Weight weight) {
    return InstallerStyle::font(size, weight);
}

}  // namespace

QLabel* text(const QString& text, int pixelSize, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The platform's text fields draw their text 2 points inside their frame's sides.
    label->setContentsMargins(2, 0, 2, 0);
    label->setFont(InstallerStyle::font(pixelSize, QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

InstallerWindow::InstallerWindow(WindowActions actions, const std::string& version)
    : QWidget(nullptr, kWindowFlags), actions_(std::move(actions)) {
    addMenu();
    setWindowTitle(qt(texts::kWindowTitle));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, InstallerStyle::surfaceStart());
    setPalette(palette);
    addContent(version);
    addFoot();
    arrange(kLayoutSize);
}

// Everything above the status card, on a band of the background that scrolls when the window
// is lower or narrower than its layout. The band is never narrower than its cards' right edge,
// so that a vertical scroll bar takes the right margin rather than bringing a horizontal one.
void InstallerWindow::addContent(const std::string& version) {
    auto* band = new InstallerSurface(0, nullptr);
    band->setMinimumSize(kLayoutSize.width() - kMargin, kFootTop);
    addHeader(band, version);
    addRequirements(band);
    addSteps(band);
    content_ = new QScrollArea(this);
    content_->setFrameShape(QFrame::NoFrame);
    content_->setFocusPolicy(Qt::NoFocus);
    content_->setWidgetResizable(true);
    content_->setWidget(band);
}

// The status card, the buttons and the support line, on a band of the background that stays
// at the window's foot.
void InstallerWindow::addFoot() {
    foot_ = new InstallerSurface(kFootTop, this);
    addStatus(foot_);
    addButtons(foot_);
    addSupport(foot_);
}

// The content takes the window's height less the foot's, which keeps its own at the bottom;
// the foot's elements follow the window's width.
void InstallerWindow::arrange(QSize size) {
    setFixedSize(size);
    int contentHeight = size.height() - kFootHeight;
    content_->setGeometry(0, 0, size.width(), contentHeight);
    foot_->setGeometry(0, contentHeight, size.width(), kFootHeight);
    FootFrames frames = footFrames(size.width());
    statusCard_->setGeometry(frames.statusCard);
    status_->setGeometry(frames.status);
    button_->setGeometry(frames.primary);
    guide_->setGeometry(frames.guide);
    footRule_->setGeometry(frames.rule);
    contact_->setGeometry(frames.contact);
    fitStatus();
}

// One menu holding "Thoát bộ cài" (Ctrl+Q). Where the desktop has a menu bar of its own the
// menu goes there; elsewhere the bar stays hidden, and the item is reached through its keys
// and the window's context menu.
void InstallerWindow::addMenu() {
    quit_ = new QAction(qt(texts::kQuit), this);
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Application-wide, as a menu item is: it also works while the success alert is up.
    quit_->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit_, &QAction::triggered, this, [this] { actions_.quit(); });
    auto* bar = new QMenuBar(this);
    bar->addMenu(qt(texts::kMenuTitle))->addAction(quit_);
    if (!bar->isNativeMenuBar()) bar->hide();
    addAction(quit_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void InstallerWindow::addHeader(QWidget* surface, const std::string& version) {
    auto* tile = new InstallerCard(QRect(28, 48, 48, 48), true, surface);
    place(qt(texts::kMonogram), {system(20, QFont::Bold), accent()}, tile, QRect(0, 11, 48, 28),
          Qt::AlignHCenter);
    place(qt(texts::kEyebrow), {system(10, QFont::Medium), muted()}, surface,
          QRect(92, 40, 380, 16));
    place(qt(texts::kTitleFirst), {system(30, QFont::Bold), white()}, surface,
          QRect(90, 60, 150, 39));
    place(qt(texts::kTitleSecond), {system(30, QFont::Bold), accent()}, surface,
          QRect(229, 60, 120, 39));
    auto* chip = new InstallerCard(QRect(510, 57, 162, 29), false, surface);
    place(QString::fromStdString(version) + qt(texts::kVersionSuffix),
          {InstallerStyle::monospacedFont(10, QFont::Medium), accent()}, chip, QRect(0, 7, 162, 16),
          Qt::AlignHCenter);
    new Rule(QRect(kMargin, 112, kLayoutSize.width() - 2 * kMargin, 1), surface);
}

void InstallerWindow::addRequirements(QWidget* surface) {
    auto* card = new InstallerCard(QRect(28, 132, 644, 66), false, surface);
    place(qt(texts::kRequirementsHeading), {system(9, QFont::DemiBold), muted()}, card,
          QRect(16, 12, 245, 14));
    place(qt(texts::kRequirements), {system(13, QFont::Medium), white()}, card,
          QRect(16, 32, 360, 20));
    place(qt(texts::kScopeHeading), {system(9, QFont::DemiBold), muted()}, card,
          QRect(391, 12, 237, 14));
    place(qt(texts::kScope), {system(12, QFont::Normal), muted()}, card, QRect(391, 32, 237, 20));
}

// The steps heading, then one card per step, two to a line.
void InstallerWindow::addSteps(QWidget* surface) {
    int count = static_cast<int>(std::size(texts::kSteps));
    QString heading = qt(texts::kStepsHeadingStart) + ' ' + QString::number(count) + ' ' +
                      qt(texts::kStepsHeadingEnd);
    place(heading, {system(17, QFont::DemiBold), white()}, surface, QRect(28, 216, 420, 25));
    for (int i = 0; i < count; ++i) {
        const texts::Step& step = texts::kSteps[i];
        QRect frame(i % 2 == 0 ? 28 : 360, 252 + 82 * (i / 2), 312, 72);
        auto* card = new InstallerCard(frame, false, surface);
        place(qt(step.number), {system(12, QFont::DemiBold), accent()}, card,
              QRect(14, 14, 27, 20));
        place(qt(step.title), {system(13, QFont::DemiBold), white()}, card, QRect(52, 11, 246, 22));
        place(qt(step.description), {system(11, QFont::Normal), muted()}, card,
              QRect(52, 34, 246, 33));
    }
}

// The status card gets its frame from `arrange`, and the status line its text.
void InstallerWindow::addStatus(QWidget* foot) {
    statusCard_ = new InstallerCard(QRect(), true, foot);
    auto* dot = new StatusDot(statusCard_);
    dot->setGeometry(16, 20, 7, 7);
    status_ = text(QString(), 12, accent());
    status_->setParent(statusCard_);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusText_ = qt(texts::kReady);
}

void InstallerWindow::showStatus(const QString& text) {
    statusText_ = text;
    fitStatus();
}

void InstallerWindow::fitStatus() {
    status_->setAccessibleName(statusText_);
    QRect frame = status_->contentsRect();
    qreal lines = frame.height() / QFontMetricsF(status_->font()).lineSpacing();
    status_->setText(fitToLines(statusText_, status_->font(), frame.width(),
                                std::max(1, static_cast<int>(lines))));
}

// The primary button answers Return and Enter while it is enabled; the guide button has no key.
// Both get their frames from `arrange`.
void InstallerWindow::addButtons(QWidget* foot) {
    button_ = new InstallerButton(qt(texts::kInstall), foot);
    button_->setPrimary(true);
    connect(button_, &QAbstractButton::clicked, this, [this] { actions_.start(); });
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, button_, &QAbstractButton::click);
    }
    guide_ = new InstallerButton(qt(texts::kGuide), foot);
    connect(guide_, &QAbstractButton::clicked, this, [this] { actions_.showGuide(); });
}

// The rule above the support line and the contact line get their frames from `arrange`.
void InstallerWindow::addSupport(QWidget* foot) {
    footRule_ = new Rule(QRect(), foot);
    place(qt(texts::kSupportHeading), {system(10, QFont::DemiBold), muted()}, foot,
          QRect(kMargin, 158, 155, 17));
    contact_ = place(qt(texts::kSupportContact), {system(12, QFont::Medium), muted()}, foot,
                     QRect(), Qt::AlignRight);
}

// A shown window changes its hint in place through its platform window; changing the
// widget's own flags would hide and re-create it.
void InstallerWindow::setCloseButtonEnabled(bool enabled) {
    if (QWindow* native = windowHandle()) {
        native->setFlag(Qt::WindowCloseButtonHint, enabled);
    } else {
        setWindowFlag(Qt::WindowCloseButtonHint, enabled);
    }
}

bool InstallerWindow::closeButtonEnabled() const {
    if (QWindow* native = windowHandle()) return native->flags() & Qt::WindowCloseButtonHint;
    return windowFlags() & Qt::WindowCloseButtonHint;
}

void InstallerWindow::present() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        WindowPlacement placement =
            placeWindow(screen->availableGeometry(), expectedFrame(), screen->devicePixelRatio());
        arrange(placement.size);
        move(placement.frame);
    }
    // The window keeps the keyboard focus itself, so that no button shows its focus ring
    // before the user moves the focus with Tab.
    setFocus(Qt::ActiveWindowFocusReason);
    show();
    raise();
    activateWindow();
}

// The frame the window manager puts around the window as the platform knows it before the
// window is shown, with a title bar of at least 40 pixels: an X11 window manager tells the
// frame only once the window is on the screen.
QMargins InstallerWindow::expectedFrame() {
    create();
    QMargins frame = windowHandle()->frameMargins();
    frame.setTop(std::max(frame.top(), kTitleBarAllowance));
    return frame;
}

// A close request is refused whenever the controller refuses to quit, whatever the window
// manager did with the close button; an accepted one ends the application.
void InstallerWindow::closeEvent(QCloseEvent* event) {
    if (!actions_.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    actions_.quit();
}

}  // namespace installer::app
