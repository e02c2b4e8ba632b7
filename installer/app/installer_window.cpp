#include "installer/app/installer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QWindow>
#include <algorithm>

#include "installer/app/drawing.h"
#include "installer/app/installer_card.h"
#include "installer/app/installer_style.h"
#include "installer/app/installer_surface.h"
#include "installer/app/labels.h"
#include "installer/app/qt_text.h"
#include "installer/app/text_fitting.h"
#include "installer/app/texts.h"
#include "installer/app/window_placement.h"

namespace installer::app {
namespace {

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

// The status card: opens the whole status when clicked, or on Space once Tab has given it the
// focus, as the buttons take it; it shows the focus ring meanwhile. (The status line inside
// takes no focus: a label that does clips its text to its frame.)
class StatusCard : public InstallerCard {
  public:
    StatusCard(QWidget* parent, std::function<void()> open)
        : InstallerCard(QRect(), true, parent), open_(std::move(open)) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(qt(texts::kStatusHint));
        setAccessibleDescription(qt(texts::kStatusHint));
    }

  protected:
    // The press is taken, so that the release comes here too.
    void mousePressEvent(QMouseEvent* event) override {
        event->setAccepted(event->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            open_();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            open_();
        } else {
            InstallerCard::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        setFocusRing(true);
        InstallerCard::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        setFocusRing(false);
        InstallerCard::focusOutEvent(event);
    }

  private:
    std::function<void()> open_;
};

// The focus ring of the scrolling content, over what scrolls inside it.
class ContentRing : public QWidget {
  public:
    explicit ContentRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFocusRing(painter, size());
    }
};

// The content above the foot, scrolled when the window is lower than the content or narrow
// enough to stack the content's cards: never sideways, as the content takes the width. With
// the focus, which the window gives it while there is something to scroll, it scrolls with the
// arrow and page keys, and its visible part shows the focus ring.
class ScrollingContent : public QScrollArea {
  public:
    ScrollingContent(QWidget* band, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(band);
        ring_ = new ContentRing(viewport());
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        ring_->show();
        QScrollArea::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        ring_->hide();
        QScrollArea::focusOutEvent(event);
    }
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize) ring_->setGeometry(viewport()->rect());
        return QScrollArea::viewportEvent(event);
    }

  private:
    ContentRing* ring_;
};

// The support heading, left in the foot; the contact line keeps to its right.
constexpr QRect kSupportHeading(kMargin, 158, 155, 17);

// The frames of the foot's elements, in the foot (the layout's rows less 420), for a window
// `width` wide: the status card, the rule and the contact line span the width within the
// margins, the contact line right of the support heading, and the two buttons share the width
// as 352 and 280 pixels do at the layout's width of 700.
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
    int contactLeft = std::max(width - kMargin - 448, kSupportHeading.right() + 1 + kGap);
    frames.contact = QRect(contactLeft, 154, width - kMargin - contactLeft, 23);
    return frames;
}

QColor muted() {
    return InstallerStyle::muted();
}

QFont system(int size, QFont::Weight weight) {
    return InstallerStyle::font(size, weight);
}

}  // namespace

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

// Everything above the status card, which scrolls when the window is lower or narrower than
// its layout.
void InstallerWindow::addContent(const std::string& version) {
    band_ = new ContentBand(version);
    content_ = new ScrollingContent(band_, this);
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
    int bandHeight = band_->arrange(size.width());
    band_->setMinimumHeight(bandHeight);
    // The content takes the focus only while there is something to scroll.
    content_->setFocusPolicy(bandHeight > contentHeight ? Qt::TabFocus : Qt::NoFocus);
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

// The status card gets its frame from `arrange`, and the status line its text.
void InstallerWindow::addStatus(QWidget* foot) {
    statusCard_ = new StatusCard(foot, [this] { actions_.showWholeStatus(); });
    auto* dot = new StatusDot(statusCard_);
    dot->setGeometry(16, 20, 7, 7);
    status_ = text(QString(), 12, InstallerStyle::accent());
    status_->setParent(statusCard_);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusText_ = qt(texts::kReady);
}

void InstallerWindow::showStatus(const QString& text) {
    statusText_ = text;
    fitStatus();
}

// The whole text is the accessible name of the status line and of its card, which a screen
// reader names when the card takes the focus.
void InstallerWindow::fitStatus() {
    status_->setAccessibleName(statusText_);
    statusCard_->setAccessibleName(statusText_);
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
    footRule_ = new InstallerRule(foot);
    place(qt(texts::kSupportHeading), {system(10, QFont::DemiBold), muted()}, foot,
          kSupportHeading);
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
