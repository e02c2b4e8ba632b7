// The installer window on a screen too small for its 700 x 620 layout: Qt's offscreen
// platform is given one screen by a configuration file (screens/), as a laptop's screen at
// 125 % or 150 % leaves it. The window stays within the screen's available area; the status
// card, the buttons and the support line are whole at its foot, and what is above them
// scrolls.
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QtTest>

#include "app_harness.h"
#include "installer/app/installer_style.h"
#include "installer/app/texts.h"

using installer::app::App;
using testsupport::AppHarness;
namespace texts = installer::app::texts;

namespace {

// `widget`'s frame in the window's coordinates.
QRect inWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void windowStaysOnTheScreen();
    void footStaysWhole();
    void contentAboveScrolls();
};

// The window with its frame, title bar first, lies within the available area, smaller than its
// layout.
void SmallScreenTest::windowStaysOnTheScreen() {
    AppHarness harness;
    App& app = harness.launch();
    QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.height() < 660, "the screen is not a small one");
    QVERIFY(available.contains(app.window()->frameGeometry()));
    QVERIFY(app.window()->height() < 620);
}

// The status card, the status line, both buttons and the support line lie whole within the
// window, below the scrolling content; the buttons side by side, each wide enough for its
// title, and the status line still fitted to its frame.
void SmallScreenTest::footStaysWhole() {
    AppHarness harness;
    App& app = harness.launch();
    QRect window = app.window()->rect();
    int contentBottom = inWindow(app.window()->findChild<QScrollArea*>()).bottom();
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

// What the window cannot show above its foot scrolls into view: from the eyebrow at the top
// left to the last step card's bottom and the version chip's right edge.
void SmallScreenTest::contentAboveScrolls() {
    AppHarness harness;
    App& app = harness.launch();
    auto* content = app.window()->findChild<QScrollArea*>();
    QScrollBar* bars[] = {content->horizontalScrollBar(), content->verticalScrollBar()};
    QVERIFY(bars[1]->maximum() > 0);
    QWidget* band = content->widget();
    QRect viewport = content->viewport()->rect();
    for (QScrollBar* bar : bars) bar->setValue(bar->minimum());
    QVERIFY(viewport.contains(band->mapTo(content->viewport(), QPoint(28, 40))));
    for (QScrollBar* bar : bars) bar->setValue(bar->maximum());
    QVERIFY(viewport.contains(band->mapTo(content->viewport(), QPoint(671, 405))));
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    installer::app::InstallerStyle::loadFonts(QStringLiteral(VELMORA_FONTS));
    installer::app::InstallerStyle::apply();
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "small_screen_test.moc"
