// The installer's controller through its window: the states of one installation, what each
// lets the user do, the order in which texts reach the status line, the success alert and
// the guide.
#include <signal.h>
#include <QClipboard>
#include <QMessageBox>
#include <QScopeGuard>
#include <QtTest/QtTest>

#include <filesystem>

#include "app_harness.h"
#include "installer/app/installer_style.h"
#include "installer/app/message_view.h"
#include "label_lines.h"

using installer::app::App;
using installer::app::MessageView;
using testsupport::AppHarness;

namespace {

const QString kReady = QStringLiteral("Sẵn sàng cài đặt.");
const QString kInstall = QStringLiteral("Cài Velmora Panel");
const QString kDone = QStringLiteral("Hoàn tất");

enum class Situation {
    kReady,
    kPhotoshopRunning,
    kPhotoshopRunningByName,
    kNoPhotoshop,
    kInstalling,
    kInstalled,
    kFailed,
    kFailedNotUtf8,
    kFailedStrangely,
    kNoResources,
    kFailedBySystem,
};

// A failure whose description holds a byte that is not UTF-8.
const std::string kNotUtf8 = "Không đọc được tệp \xFF.";
const QString kNotUtf8Shown = QStringLiteral("Không đọc được tệp \uFFFD.");

// 300 letters, each "a" with a combining acute accent: 600 code points.
std::string longFailure() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "a\xCC\x81";
    return text;
}

void pressStart(App& app) {
    QTest::keyClick(app.window(), Qt::Key_Return);
}

// Brings the harness into `situation` by pressing Return, as a user would.
void reach(AppHarness& harness, Situation situation) {
    App& app = harness.app();
    switch (situation) {
        case Situation::kReady:
            return;
        case Situation::kPhotoshopRunning:
            harness.processes = {{7,
                                  "/Applications/Adobe Photoshop 2026/Adobe Photoshop "
                                  "2026.app/Contents/MacOS/Adobe Photoshop 2026",
                                  "Adobe Photosho", "com.adobe.Photoshop"}};
            break;
        case Situation::kPhotoshopRunningByName:
            harness.processes = {{7, "", "PhotoShop"}};
            break;
        case Situation::kNoPhotoshop:
            break;
        case Situation::kInstalling:
            harness.engine.progress = {"Đang kiểm tra bộ cài…"};
            harness.engine.holdAtEnd = true;
            pressStart(app);
            harness.engine.waitUntilHeld();
            QTRY_COMPARE(app.status()->text(), QStringLiteral("Đang kiểm tra bộ cài…"));
            return;
        case Situation::kInstalled:
            pressStart(app);
            QTRY_VERIFY(app.finished());
            return;
        case Situation::kFailed:
            harness.engine.failure = longFailure();
            pressStart(app);
            QTRY_VERIFY(app.button()->isEnabled());
            return;
        case Situation::kFailedNotUtf8:
            harness.engine.failure = kNotUtf8;
            pressStart(app);
            QTRY_VERIFY(app.button()->isEnabled());
            return;
        case Situation::kFailedStrangely:
            harness.engine.failsStrangely = true;
            pressStart(app);
            QTRY_VERIFY(app.button()->isEnabled());
            return;
        case Situation::kNoResources:
            harness.resourcesPresent = false;
            pressStart(app);
            QTRY_VERIFY(app.button()->isEnabled());
            return;
        case Situation::kFailedBySystem:
            harness.engine.systemFailure = "/Contents/Helpers/ditto";
            pressStart(app);
            QTRY_VERIFY(app.button()->isEnabled());
            return;
    }
    pressStart(app);
}

// What the window shows and does in one situation, and what it records.
struct State {
    Situation situation;
    bool photoshopInstalled = true;
    QString title = kInstall;  // the primary button's
    bool enabled = true;       // the primary button and the close button
    QString status;            // the status line's whole text
    bool cut = false;          // the status line shows only the start of the status
    int engineCalls = 0;
    // For a failure, what the unattended mode writes on standard error in the same
    // surroundings; empty where it is not compared.
    QString unattended;
    // The outcome the window records in the history; empty: no run recorded (yet).
    QString recorded;
};

}  // namespace

Q_DECLARE_METATYPE(State)

class ControllerTest : public QObject {
    Q_OBJECT

  private slots:
    void states_data();
    void states();
    void returnAfterSuccessQuits();
    void successAlert_data();
    void successAlert();
    void progressReachesTheStatusLineInOrder();
    void aRefusedStartCanBeRepeated();
    void wholeStatus_data();
    void wholeStatus();
    void guide_data();
    void guide();
    void returnNeverReachesTheGuide();
};

void ControllerTest::states_data() {
    QTest::addColumn<State>("state");

    const QString running =
        QStringLiteral("Photoshop đang mở. Hãy lưu ảnh, thoát Photoshop rồi bấm Cài lại.");
    const QString noResources =
        QStringLiteral("Không tìm thấy tài nguyên của bộ cài. Hãy tải lại bộ cài từ Velmora.");
    const QString unknown =
        QStringLiteral("Cài đặt gặp lỗi không xác định. Hãy thử lại hoặc liên hệ Velmora.");
    const QString refused = QStringLiteral("refused");
    const QString failed = QStringLiteral("failed");
    QTest::newRow("ready") << State{.situation = Situation::kReady, .status = kReady};
    QTest::newRow("refused: Photoshop running")
        << State{.situation = Situation::kPhotoshopRunning, .status = running, .recorded = refused};
    QTest::newRow("refused: Photoshop running, known by its name") << State{
        .situation = Situation::kPhotoshopRunningByName, .status = running, .recorded = refused};
    QTest::newRow("refused: no Photoshop 2026") << State{
        .situation = Situation::kNoPhotoshop,
        .photoshopInstalled = false,
        .status = QStringLiteral("Chưa tìm thấy Photoshop 2026 (27.x). Cài Photoshop phù hợp "
                                 "trước hoặc liên hệ Velmora."),
        .recorded = refused};
    QTest::newRow("installing") << State{.situation = Situation::kInstalling,
                                         .enabled = false,
                                         .status = QStringLiteral("Đang kiểm tra bộ cài…"),
                                         .engineCalls = 1};
    QTest::newRow("installed") << State{.situation = Situation::kInstalled,
                                        .title = kDone,
                                        .status = QStringLiteral("Cài đặt thành công."),
                                        .engineCalls = 1,
                                        .recorded = QStringLiteral("installed")};
    QTest::newRow("failed, the description longer than the line")
        << State{.situation = Situation::kFailed,
                 .status = QString::fromStdString(longFailure()),
                 .cut = true,
                 .engineCalls = 1,
                 .unattended = QString::fromStdString(longFailure()),
                 .recorded = refused};
    QTest::newRow("failed, the description not UTF-8")
        << State{.situation = Situation::kFailedNotUtf8,
                 .status = kNotUtf8Shown,
                 .engineCalls = 1,
                 .unattended = kNotUtf8Shown,
                 .recorded = refused};
    QTest::newRow("failed with an exception that is not a std::exception")
        << State{.situation = Situation::kFailedStrangely,
                 .status = unknown,
                 .engineCalls = 1,
                 .unattended = unknown,
                 .recorded = failed};
    QTest::newRow("failed: no resources folder") << State{.situation = Situation::kNoResources,
                                                          .status = noResources,
                                                          .unattended = noResources,
                                                          .recorded = refused};
    // A platform error is never the whole message: a sentence of ours comes first.
    const QString bySystem = QStringLiteral(
        "Hãy chạy lại bộ cài; nếu vẫn lỗi, hãy gọi Velmora và đọc phần chi tiết. Bộ cài gặp lỗi "
        "của hệ thống. Chi tiết: /Contents/Helpers/ditto: No such file or directory");
    QTest::newRow("failed with the platform's error")
        << State{.situation = Situation::kFailedBySystem,
                 .status = bySystem,
                 .engineCalls = 1,
                 .unattended = bySystem,
                 .recorded = failed};
}

// In each state: the button, the close button, the status line (its whole text, and whether
// only its start is shown), and whether the menu's quit item, Ctrl+Q, the close button and
// Return are honoured.
void ControllerTest::states() {
    QFETCH(State, state);

    AppHarness harness(state.photoshopInstalled);
    App& app = harness.launch();
    reach(harness, state.situation);
    QTRY_COMPARE(app.status()->accessibleName(), state.status);

    QCOMPARE(app.button()->text(), state.title);
    QCOMPARE(app.button()->isEnabled(), state.enabled);
    QCOMPARE(app.window()->closeButtonEnabled(), state.enabled);
    QCOMPARE(app.status()->text() != state.status, state.cut);
    QCOMPARE(harness.engine.calls(), state.engineCalls);
    QCOMPARE(app.shouldTerminate(), state.enabled);
    // The window records the run once, with the whole message its user saw: a failure's
    // whole description, an engine's refusal before any change as "refused".
    std::vector<installer::HistoryEntry> runs = harness.recorded();
    QCOMPARE(runs.size(), state.recorded.isEmpty() ? 0u : 1u);
    if (!runs.empty()) {
        QCOMPARE(QString::fromStdString(runs[0].outcome), state.recorded);
        QCOMPARE(QString::fromStdString(runs[0].mode), QStringLiteral("window"));
        QCOMPARE(QString::fromStdString(runs[0].release), QStringLiteral("1.1.7"));
        const QString seen = state.situation == Situation::kInstalled
                                 ? QStringLiteral(
                                       "Cài đặt thành công.\nĐã cài Velmora Panel\nMở "
                                       "Photoshop → Window → Extensions (Legacy) → "
                                       "Velmora Panel.")
                             : state.unattended.isEmpty() ? state.status
                                                          : state.unattended;
        QCOMPARE(QString::fromStdString(runs[0].message), seen);
    }

    QTest::keyClick(app.window(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(harness.quits, state.enabled ? 1 : 0);
    QCloseEvent close;
    QApplication::sendEvent(app.window(), &close);
    QCOMPARE(close.isAccepted(), state.enabled);
    QCOMPARE(harness.quits, state.enabled ? 2 : 0);

    if (state.situation == Situation::kInstalling) {
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTest::keyClick(app.window(), Qt::Key_Enter);
        harness.engine.release();
        QTRY_VERIFY(app.button()->isEnabled());
        // The disabled button ignored both keys: a start they had queued would call the
        // engine now that the held run has ended.
        QVERIFY(!QTest::qWaitFor([&harness] { return harness.engine.calls() > 1; }, 100));
        QCOMPARE(app.window()->closeButtonEnabled(), true);
    }

    if (!state.unattended.isEmpty()) {
        testsupport::Outcome outcome = harness.runUnattended();
        QCOMPARE(outcome.status, 1);
        QCOMPARE(QByteArray::fromStdString(outcome.out), QByteArray());
        QCOMPARE(QByteArray::fromStdString(outcome.err), (state.unattended + u'\n').toUtf8());
    }
}

// After a success the alert takes Return; once it is dismissed, Return quits, with no second
// installation.
void ControllerTest::returnAfterSuccessQuits() {
    AppHarness harness;
    App& app = harness.launch();
    pressStart(app);
    QTRY_VERIFY(app.finished());
    auto* alert = app.window()->findChild<QMessageBox*>();
    QVERIFY(alert);
    QTest::keyClick(alert, Qt::Key_Return);
    QTRY_VERIFY(!app.window()->findChild<QMessageBox*>());
    QCOMPARE(harness.quits, 0);
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QTest::keyClick(app.window(), Qt::Key_Enter);
    QCOMPARE(harness.quits, 1);
    QCOMPARE(harness.engine.calls(), 1);
}

void ControllerTest::successAlert_data() {
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<QString>("text");
    const QString way =
        QStringLiteral("Mở Photoshop → Window → Extensions (Legacy) → Velmora Panel.");
    QTest::newRow("first installation") << false << way;
    QTest::newRow("upgrade with a backup")
        << true << way + QStringLiteral("\nBản cũ đã được sao lưu an toàn.");
}

void ControllerTest::successAlert() {
    QFETCH(bool, upgrade);
    QFETCH(QString, text);
    AppHarness harness;
    if (upgrade) harness.engine.result.backup = "/home/Library/Backups/VelmoraPanel-1";
    App& app = harness.launch();
    pressStart(app);
    QTRY_VERIFY(app.finished());
    auto* alert = app.window()->findChild<QMessageBox*>();
    QVERIFY(alert);
    QCOMPARE(alert->windowModality(), Qt::WindowModal);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->text(), QStringLiteral("Đã cài Velmora Panel"));
    QCOMPARE(alert->informativeText(), text);
    QCOMPARE(alert->buttons().size(), 1);
    QCOMPARE(alert->buttons().front()->text(), QStringLiteral("Đã hiểu"));

    // The way to the panel is never broken after an arrow.
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    QStringList lines = testsupport::drawnLines(*label).lines;
    for (const QString& line : lines) QVERIFY2(!line.endsWith(u'→'), qPrintable(lines.join('|')));
}

namespace {

// Notes the status line each time a call posted from the background is about to run, so that
// together with the final text the list holds what every call left on the line.
class StatusRecorder : public QObject {
  public:
    explicit StatusRecorder(App& app) : app_(app) { app.installEventFilter(this); }
    QStringList shown() const { return seen_.mid(1) << app_.status()->text(); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) seen_ << app_.status()->text();
        return false;
    }

  private:
    App& app_;
    QStringList seen_;
};

}  // namespace

// The engine reports quickly, from its own thread; the line shows every text in the
// engine's order and the outcome last.
void ControllerTest::progressReachesTheStatusLineInOrder() {
    AppHarness harness;
    for (int i = 0; i < 20; ++i) harness.engine.progress.push_back("bước " + std::to_string(i));
    App& app = harness.launch();
    StatusRecorder recorder(app);
    pressStart(app);
    QTRY_VERIFY(app.finished());

    QStringList expected;
    for (int i = 0; i < 20; ++i) expected << QStringLiteral("bước %1").arg(i);
    expected << QStringLiteral("Cài đặt thành công.");
    QCOMPARE(recorder.shown(), expected);
}

// A start refused because Photoshop runs goes through once Photoshop has quit.
void ControllerTest::aRefusedStartCanBeRepeated() {
    AppHarness harness;
    harness.processes = {{7, "", "Adobe Photoshop 2026"}};
    App& app = harness.launch();
    QTest::mouseClick(app.button(), Qt::LeftButton);
    QCOMPARE(harness.engine.calls(), 0);
    harness.processes.clear();
    QTest::mouseClick(app.button(), Qt::LeftButton);
    QTRY_VERIFY(app.finished());
    QCOMPARE(harness.engine.calls(), 1);
}

void ControllerTest::wholeStatus_data() {
    QTest::addColumn<bool>("byKeyboard");  // otherwise by the mouse
    QTest::addColumn<bool>("failure");     // a failure longer than the line, else the ready text
    QTest::newRow("the ready text, by the mouse") << false << false;
    QTest::newRow("a long failure, by the mouse") << false << true;
    QTest::newRow("a long failure, by the keyboard") << true << true;
}

// The status line's whole text, by the mouse (a click on the line) or by the keyboard (Tab to
// the status card, then Space): a window-modal view over the window shows all of it; it is
// copied by the view's button, and selected and copied with the keyboard too; the button says
// it has copied; Return closes the view and gives the keys back to the window, and nothing
// was started.
void ControllerTest::wholeStatus() {
    QFETCH(bool, byKeyboard);
    QFETCH(bool, failure);
    AppHarness harness;
    App& app = harness.launch();
    QString whole = kReady;
    if (failure) {
        harness.engine.failure = longFailure();
        whole = QString::fromStdString(longFailure());
        pressStart(app);
        QTRY_COMPARE(app.status()->accessibleName(), whole);
    }
    if (byKeyboard) {
        QTest::keyClick(app.window(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), app.status()->parentWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    } else {
        QTest::mouseClick(app.status(), Qt::LeftButton);
    }
    auto* view = app.window()->findChild<MessageView*>();
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->windowModality(), Qt::WindowModal);
    QCOMPARE(view->message()->toPlainText(), whole);

    QApplication::clipboard()->clear();
    if (byKeyboard) {
        QCOMPARE(QApplication::focusWidget(), view->message());
        QTest::keyClick(view->message(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view->message(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), whole);
        QApplication::clipboard()->clear();
        QTest::keyClick(view->message(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->copyButton());
        QTest::keyClick(view->copyButton(), Qt::Key_Space);
    } else {
        QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    }
    QCOMPARE(QApplication::clipboard()->text(), whole);
    QCOMPARE(view->copyButton()->text(), QStringLiteral("Đã chép thông báo"));
    QVERIFY(view->isVisible());

    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!app.window()->findChild<MessageView*>());
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QCOMPARE(harness.engine.calls(), failure ? 1 : 0);
}

void ControllerTest::guide_data() {
    QTest::addColumn<bool>("resourcesPresent");
    QTest::addColumn<bool>("guidePresent");
    QTest::addColumn<bool>("desktopOpens");
    // The system's opener, xdg-open, found on a search path that holds only it, and run for
    // real: its script after "#!/bin/sh", which gets the guide's path; empty: none there.
    // Null: the recorded desktop, answering `desktopOpens`.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("alert");  // "%1" is the guide's path; empty: no alert

    const QString inBrowser = QStringLiteral("Hãy mở tệp này bằng trình duyệt web:\n%1");
    const QString handedOver = QStringLiteral("printf %s \"$1\" >\"${0%/*}/handed\"\n");
    QTest::newRow("opened by the desktop") << true << true << true << QString() << QString();
    QTest::newRow("the desktop cannot open it") << true << true << false << QString() << inBrowser;
    QTest::newRow("missing from the resources")
        << true << false << true << QString()
        << QStringLiteral(
               "Bộ cài thiếu tệp hướng dẫn. Hãy tải lại bộ cài từ Velmora. Tệp cần có ở:\n%1");
    QTest::newRow("no resources folder")
        << false << false << true << QString()
        << QStringLiteral("Không tìm thấy tài nguyên của bộ cài. Hãy tải lại bộ cài từ Velmora.");
    QTest::newRow("xdg-open opens it") << true << true << true << handedOver << QString();
    QTest::newRow("xdg-open has no method for opening it")
        << true << true << true
        << handedOver + QStringLiteral(
                            "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                            "exit 3\n")
        << inBrowser;
    QTest::newRow("xdg-open still runs at the time limit, waiting for the browser it started")
        << true << true << true
        << handedOver + QStringLiteral("echo $$ >\"${0%/*}/pid\"\nexec /bin/sleep 30\n")
        << QString();
    QTest::newRow("no xdg-open on the search path")
        << true << true << true << QStringLiteral("") << inBrowser;
}

// The guide button hands the guide to the desktop when it is among the resources; when the
// desktop cannot open it, or it is not there, a window-modal alert says so and gives its
// path, selectable, so that the user can open it in a browser. Dismissing the alert gives the
// keys back to the window and changes nothing else.
void ControllerTest::guide() {
    QFETCH(bool, resourcesPresent);
    QFETCH(bool, guidePresent);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, opener);
    QFETCH(QString, alert);
    AppHarness harness;
    std::string guide = harness.resources() + "/Huong_dan_cai_dat.html";
    if (guidePresent) testsupport::writeFile(guide, "<html></html>");
    harness.resourcesPresent = resourcesPresent;
    harness.desktopOpens = desktopOpens;
    testsupport::TempDir searchPath;
    const QByteArray path = qgetenv("PATH");
    auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    if (!opener.isNull()) {
        harness.systemOpener = true;
        qputenv("PATH", QByteArray::fromStdString(searchPath.path()));
        if (!opener.isEmpty()) {
            std::string script = searchPath / "xdg-open";
            testsupport::writeFile(script, "#!/bin/sh\n" + opener.toStdString());
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
    }
    App& app = harness.launch();
    QTest::mouseClick(app.window()->guideButton(), Qt::LeftButton);

    if (std::filesystem::exists(searchPath / "pid")) {
        ::kill(std::stoi(testsupport::readFile(searchPath / "pid")), SIGTERM);
    }
    std::vector<std::string> handed;
    if (guidePresent) handed.push_back(guide);
    if (opener.isNull()) {
        QCOMPARE(harness.opened, handed);
    } else if (!opener.isEmpty()) {
        QCOMPARE(testsupport::readFile(searchPath / "handed"), guide);
    }
    auto* box = app.window()->findChild<QMessageBox*>();
    QCOMPARE(box != nullptr, !alert.isEmpty());
    if (!box) return;
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), QStringLiteral("Không mở được hướng dẫn"));
    QCOMPARE(box->informativeText(), alert.arg(QString::fromStdString(guide)));
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))
                ->textInteractionFlags()
                .testFlag(Qt::TextSelectableByMouse));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().front()->text(), QStringLiteral("Đã hiểu"));

    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!app.window()->findChild<QMessageBox*>());
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QCOMPARE(app.status()->text(), kReady);
    QCOMPARE(harness.engine.calls(), 0);
}

// Return never reaches the guide button, even when it has the focus: it starts the
// installation.
void ControllerTest::returnNeverReachesTheGuide() {
    AppHarness harness;
    testsupport::writeFile(harness.resources() + "/Huong_dan_cai_dat.html", "<html></html>");
    App& app = harness.launch();
    app.window()->guideButton()->setFocus();
    QTest::keyClick(app.window()->guideButton(), Qt::Key_Return);
    QTRY_VERIFY(app.finished());
    QCOMPARE(harness.opened.size(), size_t{0});
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    installer::app::InstallerStyle::loadFonts(QStringLiteral(VELMORA_FONTS));
    installer::app::InstallerStyle::apply();
    ControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "controller_test.moc"
