// The installer window on a screen too small for its 700 x 620 layout: Qt's offscreen
// platform is given one screen by a configuration file (screens/, named by VELMORA_SCREEN), as
// a laptop's screen at 125 % or 150 % leaves it, or a small screen. The window stays within
// the screen's available area, in device pixels too; the status card, the buttons and the
// support line are whole at its foot; what is above them takes the window's width, shows every
// text whole and scrolls, with the keyboard too; and the window looks as the screen's picture
// in docs/screenshots shows it.
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QtTest>
#include <cmath>

#include "app_harness.h"
#include "installer/app/installer_style.h"
#include "installer/app/texts.h"
#include "label_lines.h"
#include "window_pictures.h"

using installer::app::App;
using testsupport::AppHarness;
namespace texts = installer::app::texts;

namespace {

// `widget`'s frame in `ancestor`'s coordinates.
QRect in(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

QRect inWindow(const QWidget* widget) {
    return in(widget, widget->window());
}

// What `widget` draws: for a label its text's lines, from the left of its contents, otherwise
// its frame; in `ancestor`'s coordinates.
QRect drawn(const QWidget* widget, const QWidget* ancestor) {
    auto* label = qobject_cast<const QLabel*>(widget);
    if (!label) return in(widget, ancestor);
    testsupport::DrawnLines lines = testsupport::drawnLines(*label);
    QRect contents = label->contentsRect();
    int left = contents.left();
    if (label->alignment() & Qt::AlignRight) left = contents.right() + 1 - std::ceil(lines.widest);
    if (label->alignment() & Qt::AlignHCenter) {
        left = contents.left() + (contents.width() - std::ceil(lines.widest)) / 2;
    }
    QRect text(left, contents.top(), std::ceil(lines.widest),
               lines.lines.size() * QFontMetrics(label->font()).lineSpacing());
    return text.translated(widget->mapTo(ancestor, QPoint(0, 0)));
}

QScrollArea* contentOf(App& app) {
    return app.window()->findChild<QScrollArea*>();
}

QImage grab(App& app) {
    return app.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour of the device pixel that the logical pixel `at` covers first, so that a 1-pixel
// line there covers it whole at any scale from 1 to 2.
QColor pixelAt(const QImage& image, QPoint at) {
    qreal scale = image.devicePixelRatio();
    return image.pixelColor(std::ceil(at.x() * scale), std::ceil(at.y() * scale));
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void windowStaysOnTheScreen();
    void footStaysWhole();
    void contentTakesTheWidth();
    void contentScrollsWithTheKeyboard();
    void pictureMatchesTheScreenshot();
};

// The window with its frame, title bar first, lies within the available area, smaller than its
// layout; and in device pixels, as Qt asks the window system for it, within the pixels the area
// has (683 logical pixels at 1.5 are a screen of 1024, not 1025).
void SmallScreenTest::windowStaysOnTheScreen() {
    AppHarness harness;
    App& app = harness.launch();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect available = screen->availableGeometry();
    QVERIFY2(available.height() < 660, "the screen is not a small one");
    QVERIFY(available.contains(app.window()->frameGeometry()));
    QVERIFY(app.window()->height() < 620);
    qreal scale = screen->devicePixelRatio();
    QSize asked = app.window()->frameGeometry().size() * scale;
    QVERIFY2(asked.width() <= std::floor(available.width() * scale),
             qPrintable(QString::number(asked.width())));
    QVERIFY(asked.height() <= std::floor(available.height() * scale));
}

// The status card, the status line, both buttons and the support line lie whole within the
// window, below the scrolling content; the buttons side by side, each wide enough for its
// title, and the status line still fitted to its frame.
void SmallScreenTest::footStaysWhole() {
    AppHarness harness;
    App& app = harness.launch();
    QRect window = app.window()->rect();
    int contentBottom = inWindow(contentOf(app)).bottom();
    installer::app::InstallerButton* guide = app.window()->guideButton();
    QList<QWidget*> foot{app.status()->parentWidget(), app.status(), app.button(), guide};
    for (QLabel* label : app.window()->findChildren<QLabel*>()) {
        for (const char* support : {texts::kSupportHeading, texts::kSupportContact}) {
            if (label->text() == QString::fromUtf8(support)) foot << label;
        }
    }
    QCOMPARE(foot.size(), 6);
    for (QWidget* widget : foot) {
        QVERIFY2(window.contains(inWindow(widget)), widget->metaObject()->className());
        QVERIFY(inWindow(widget).top() > contentBottom);
    }
    QVERIFY(inWindow(app.button()).right() < inWindow(guide).left());
    QVERIFY(drawn(foot[4], app.window()).right() < drawn(foot[5], app.window()).left());
    QFont title = installer::app::InstallerStyle::font(14, QFont::DemiBold);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(app.button()), static_cast<QAbstractButton*>(guide)}) {
        QVERIFY(QFontMetrics(title).horizontalAdvance(button->text()) < button->width() - 16);
    }

    harness.engine.failure = std::string(300, 'x');
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_VERIFY(app.status()->text().endsWith(u'…'));
    QCOMPARE(app.status()->text().count(u'\n'), 1);
}

// What is above the foot takes the window's width: no horizontal scroll bar, nothing past the
// right margin, where the foot's elements end too (a vertical scroll bar goes into the margin);
// every label shows its text whole, in its frame; no two of the content's elements overlap, nor
// two of a card's, labels by the text they draw; and scrolling down brings the last step card
// whole into view.
void SmallScreenTest::contentTakesTheWidth() {
    AppHarness harness;
    App& app = harness.launch();
    QScrollArea* content = contentOf(app);
    QWidget* band = content->widget();
    QVERIFY(!content->horizontalScrollBar()->isVisible());
    QVERIFY(band->width() <= content->viewport()->width());
    int rightMargin = in(app.status()->parentWidget(), app.window()).right();
    for (QWidget* widget : band->findChildren<QWidget*>()) {
        QString name = widget->metaObject()->className();
        if (auto* label = qobject_cast<QLabel*>(widget)) name += " \"" + label->text() + "\"";
        QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), qPrintable(name));
        QVERIFY2(in(widget, band).right() <= rightMargin, qPrintable(name));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            testsupport::DrawnLines lines = testsupport::drawnLines(*label);
            QVERIFY2(lines.widest <= label->contentsRect().width(), qPrintable(name));
            QVERIFY2(lines.lines.size() * QFontMetrics(label->font()).lineSpacing() <=
                         label->contentsRect().height(),
                     qPrintable(name));
        }
    }
    QList<QWidget*> parents = band->findChildren<QWidget*>();
    parents << band;
    for (QWidget* parent : parents) {
        QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < children.size(); ++i) {
            for (int j = i + 1; j < children.size(); ++j) {
                QVERIFY2(!drawn(children[i], band).intersects(drawn(children[j], band)),
                         qPrintable(QStringLiteral("%1 and %2 overlap")
                                        .arg(children[i]->metaObject()->className(),
                                             children[j]->metaObject()->className())));
            }
        }
    }

    QScrollBar* bar = content->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QWidget* last = band->findChildren<QLabel*>().last()->parentWidget();
    QVERIFY(content->viewport()->rect().contains(in(last, content->viewport())));
}

// Tab gives the scrolling content the focus, first of all; it then scrolls with the page and
// arrow keys, and its visible part shows the focus ring until the next Tab takes the focus to
// the status card.
void SmallScreenTest::contentScrollsWithTheKeyboard() {
    AppHarness harness;
    App& app = harness.launch();
    QScrollArea* content = contentOf(app);
    QScrollBar* bar = content->verticalScrollBar();
    QPoint ring = content->viewport()->mapTo(app.window(), QPoint(4, 40));
    QColor before = pixelAt(grab(app), ring);

    QTest::keyClick(app.window(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), content);
    QColor focused = pixelAt(grab(app), ring);
    QColor expected = testsupport::over(installer::app::InstallerStyle::focusRing(), before);
    QVERIFY2(testsupport::near(focused, expected), qPrintable(focused.name()));

    for (int i = 0; i < 10 && bar->value() < bar->maximum(); ++i) {
        QTest::keyClick(content, Qt::Key_PageDown);
    }
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(content, Qt::Key_Up);
    QVERIFY(bar->value() < bar->maximum());
    for (int i = 0; i < 10 && bar->value() > 0; ++i) QTest::keyClick(content, Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);

    QTest::keyClick(content, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), app.status()->parentWidget());
    QVERIFY(testsupport::near(pixelAt(grab(app), ring), before));
}

// The window as it opens, against installer-ready-SCREEN.png of docs/screenshots pixel by
// pixel within the tolerance: the narrowed layout, which no check above sees as a person does.
void SmallScreenTest::pictureMatchesTheScreenshot() {
    QString screen = qEnvironmentVariable("VELMORA_SCREEN");
    QVERIFY2(!screen.isEmpty(), "VELMORA_SCREEN names no screen");
    std::optional<QString> found = testsupport::differences(testsupport::screenPicture(screen),
                                                            QStringLiteral(VELMORA_SCREENSHOTS),
                                                            QStringLiteral(VELMORA_PICTURES));
    if (found) QFAIL(qPrintable(*found));
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    installer::app::InstallerStyle::loadFonts(QStringLiteral(VELMORA_FONTS));
    installer::app::InstallerStyle::apply();
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "small_screen_test.moc"
