/*
 * Drives the installer window through its states with an engine whose progress and result are set
 * beforehand, and turns each state into an RGB32 image. Each scene builds its own harness, sets up
 * the engine before launching, presses Return where an installation is needed, and grabs only once
 * the window shows the awaited state. The images then go to a comparison with picture files, which
 * tolerates small colour differences and saves the drawn picture when pixels differ.
 */
#include "window_pictures.h"

#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QtTest/QtTest>
#include <stdexcept>

#include "app_harness.h"
#include "installer/app/installer_style.h"
#include "installer/app/message_view.h"

namespace testsupport {
namespace {

using installer::app::App;

// The wait keeps processing events, so the window can go on changing while `reached` is polled.
// After 5000 ms it throws, so that no picture of the wrong state is returned.
void await(const std::function<bool()>& reached, const char* state) {
    if (!QTest::qWaitFor(reached, 5000)) {
        throw std::runtime_error(std::string("the window never showed ") + state);
    }
}

QImage grab(App& app) {
    return app.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ready() {
    AppHarness harness;
    return grab(harness.launch());
}

QImage installing() {
    AppHarness harness;
    harness.engine.progress = {"Đang kiểm tra bộ cài…", "Đang chuẩn bị Velmora Panel…"};
    // Holding the engine after its last progress text keeps the installation unfinished while the
    // picture is taken.
    harness.engine.holdAtEnd = true;
    App& app = harness.launch();
    QTest::keyClick(app.window(), Qt::Key_Return);
    harness.engine.waitUntilHeld();
    // A held engine does not prove that the window has caught up, so the label itself is awaited
    // too.
    await([&] { return app.status()->text() == QStringLiteral("Đang chuẩn bị Velmora Panel…"); },
          "the second progress text");
    return grab(app);
}

// The window with `dialog` drawn over it where it stands, and the edge a window manager draws
// around a dialog.
QImage withDialog(App& app, QWidget* dialog) {
    // Grabbing the window leaves out a dialog that is a window of its own, so the dialog is
    // grabbed separately and painted at its offset from the window.
    QPixmap picture = app.window()->grab();
    QPainter painter(&picture);
    QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - app.window()->mapToGlobal(QPoint(0, 0));
    QPixmap box = dialog->grab();
    painter.drawPixmap(at, box);
    painter.setPen(installer::app::InstallerStyle::line());
    // The pixmap's size is in device pixels but the painter works in logical ones: 800 x 400 at
    // ratio 2 becomes 400 x 200. The outline of a rectangle reaches one pixel past its width and
    // height, so taking one off keeps the edge on the dialog's last column and row.
    painter.drawRect(QRect(at, box.size() / box.devicePixelRatio()).adjusted(0, 0, -1, -1));
    painter.end();
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage installed() {
    AppHarness harness;
    harness.engine.result.backup = "/backup";
    App& app = harness.launch();
    QTest::keyClick(app.window(), Qt::Key_Return);
    await([&] { return app.finished(); }, "the end of the installation");
    QMessageBox* alert = nullptr;
    await(
        [&] {
            // Looked up anew at each poll, because the alert may not exist yet when the
            // installation has finished.
            alert = app.window()->findChild<QMessageBox*>();
            return alert && alert->isVisible();
        },
        "the success alert");
    return withDialog(app, alert);
}

QImage failed() {
    const QString message =
        QStringLiteral("Bộ cài thiếu tệp hoặc đã bị thay đổi. Hãy tải lại từ Velmora.");
    AppHarness harness;
    harness.engine.progress = {"Đang kiểm tra bộ cài…"};
    harness.engine.failure = message.toStdString();
    App& app = harness.launch();
    QTest::keyClick(app.window(), Qt::Key_Return);
    await([&] { return app.status()->text() == message; }, "the failure");
    return grab(app);
}

// A failure longer than the status line, and the view of its whole text, opened by a click on
// the line.
QImage wholeMessage() {
    const QString message = QStringLiteral(
        "Bộ cài thiếu tệp hoặc đã bị thay đổi. Hãy tải lại từ Velmora. Chi tiết: không mở được "
        "/Users/nguyen.van.an/Downloads/Velmora Installer.app/Contents/Helpers/ditto: Không có "
        "tệp hoặc thư mục như vậy");
    AppHarness harness;
    harness.engine.failure = message.toStdString();
    App& app = harness.launch();
    QTest::keyClick(app.window(), Qt::Key_Return);
    // The line is too short for this message, so its accessible name is compared with the whole
    // text.
    await([&] { return app.status()->accessibleName() == message; }, "the failure");
    QTest::mouseClick(app.status(), Qt::LeftButton);
    installer::app::MessageView* view = nullptr;
    await(
        [&] {
            view = app.window()->findChild<installer::app::MessageView*>();
            return view && view->isVisible();
        },
        "the whole message");
    return withDialog(app, view);
}

}  // namespace

std::vector<WindowPicture> windowPictures() {
    // Braced initialisers run in order, so each scene's harness is gone before the next starts.
    return {{QStringLiteral("installer-ready.png"), ready()},
            {QStringLiteral("installer-installing.png"), installing()},
            {QStringLiteral("installer-installed.png"), installed()},
            {QStringLiteral("installer-failed.png"), failed()},
            {QStringLiteral("installer-message.png"), wholeMessage()}};
}

WindowPicture screenPicture(const QString& screen) {
    return {QStringLiteral("installer-ready-%1.png").arg(screen), ready()};
}

bool near(const QColor& a, const QColor& b) {
    constexpr int kTolerance = 3;
    return std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// `bottom` counts as opaque: a channel of 1 at alpha 0.25 over 0.2 gives 0.25 + 0.15 = 0.4.
QColor over(const QColor& top, const QColor& bottom) {
    float a = top.alphaF();
    auto mix = [a](float t, float b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

std::optional<QString> differences(const WindowPicture& picture, const QString& folder,
                                   const QString& drawnFolder) {
    QImage expected(folder + "/" + picture.name);
    if (expected.isNull()) return picture.name + QStringLiteral(": no such picture");
    QStringList wrong;
    // Pixels are compared only at equal sizes, which keeps every coordinate inside both images.
    if (expected.size() != picture.image.size()) {
        wrong << QStringLiteral("size");
    } else {
        expected = expected.convertToFormat(QImage::Format_RGB32);
        // Row by row, so the first difference reported is the leftmost in the topmost differing
        // row.
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (!near(picture.image.pixelColor(x, y), expected.pixelColor(x, y))) {
                    wrong << QStringLiteral("(%1, %2)").arg(x).arg(y);
                }
            }
        }
    }
    if (wrong.isEmpty()) return std::nullopt;
    // Saving does not create missing folders.
    QDir().mkpath(drawnFolder);
    QString drawn = drawnFolder + "/" + picture.name;
    picture.image.save(drawn);
    return QStringLiteral("%1: %2 pixels differ, first at %3; drawn now: %4")
        .arg(picture.name)
        .arg(wrong.size())
        .arg(wrong.front(), drawn);
}

}  // namespace testsupport
