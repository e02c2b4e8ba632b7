#include "installer/app/app.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "installer/app/message_view.h"
#include "installer/app/qt_text.h"
#include "installer/app/run_record.h"
#include "installer/app/texts.h"

namespace installer::app {
namespace {

// The alert's text, selectable, at the width of its widest line within the width of a sheet
// (360 to 560 pixels), so that a line that fits is never broken: the way to the panel stays
// on one line rather than breaking after an arrow.
void fitInformativeText(QMessageBox& alert) {
    constexpr int kNarrowest = 360;
    constexpr int kWidest = 560;
    auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alert.ensurePolished();
    QFontMetricsF metrics(label->font());
    qreal widest = 0;
    for (const QString& line : label->text().split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    label->setMinimumWidth(std::clamp(static_cast<int>(std::ceil(widest)), kNarrowest, kWidest));
}

// A window-modal alert over `window`, deleted once closed: the logo as its icon, `title` in
// semibold over `text`, which can be selected (to copy a path from it), and the one button
// "Đã hiểu", which dismisses it and changes nothing else.
QMessageBox* newAlert(QWidget* window, const char* title, const QString& text) {
    auto* alert = new QMessageBox(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(QString::fromUtf8(texts::kWindowTitle));
    alert->setText(QString::fromUtf8(title));
    alert->setInformativeText(text);
    alert->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"));
    fitInformativeText(*alert);
    alert->setDefaultButton(
        alert->addButton(QString::fromUtf8(texts::kAlertButton), QMessageBox::AcceptRole));
    return alert;
}

}  // namespace

std::function<void()> App::defaultQuit() {
    return [] { QApplication::quit(); };
}

App::App(Seams seams, std::string version, std::function<void()> quit)
    : seams_(std::move(seams)), version_(std::move(version)), quit_(std::move(quit)) {
    background_.setMaxThreadCount(1);
}

App::~App() {
    background_.waitForDone();
}

void App::launch() {
    window_ = std::make_unique<InstallerWindow>(WindowActions{
                                                    [this] { start(); },
                                                    [this] { showGuide(); },
                                                    [this] { requestQuit(); },
                                                    [this] { return shouldTerminate(); },
                                                    [this] { showWholeStatus(); },
                                                },
                                                version_);
    window_->present();
}

void App::start() {
    if (finished_) {
        requestQuit();
        return;
    }
    // A history that cannot be written is passed over here: the window has no place to say
    // so that a customer would need.
    auto run = std::make_shared<RunRecord>(seams_, RunMode::window, version_);
    std::optional<std::string> refused;
    try {
        refused = refusal(seams_);
    } catch (...) {
        std::string description = shownFailure();
        run->failed(std::current_exception(), description);
        failed(description);
        return;
    }
    if (refused) {
        run->refused(*refused);
        showStatus(*refused);
        return;
    }
    button()->setEnabled(false);
    window_->setCloseButtonEnabled(false);
    background_.start([this, run] { installInBackground(*run); });
}

// On the background thread: every progress text, then exactly one outcome, each posted to the
// main thread in that order; nothing here touches a view. The run is recorded before its
// outcome is shown.
void App::installInBackground(RunRecord& run) {
    Progress progress = [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { showStatus(text); }, Qt::QueuedConnection);
    };
    std::function<void()> outcome;
    try {
        InstallResult result = install(seams_, progress, run.facts);
        run.installed(result);
        outcome = [this, result] { succeeded(result); };
    } catch (...) {
        std::string description = shownFailure();
        run.failed(std::current_exception(), description);
        outcome = [this, description] { failed(description); };
    }
    QMetaObject::invokeMethod(this, std::move(outcome), Qt::QueuedConnection);
}

void App::showGuide() {
    if (std::optional<std::string> trouble = openGuide(seams_)) {
        openAlert(texts::kGuideAlertTitle, *trouble);
    }
}

void App::showWholeStatus() {
    openOver(new MessageView(window_->wholeStatus(), window_.get()));
}

bool App::shouldTerminate() const {
    return !window_ || button()->isEnabled();
}

void App::requestQuit() {
    if (shouldTerminate()) quit_();
}

void App::showStatus(const std::string& text) {
    window_->showStatus(qt(text));
}

void App::succeeded(const InstallResult& result) {
    finished_ = true;
    button()->setText(QString::fromUtf8(texts::kDone));
    button()->setEnabled(true);
    window_->setCloseButtonEnabled(true);
    showStatus(texts::kInstallSucceeded);
    openAlert(texts::kAlertTitle, alertText(result));
}

void App::failed(const std::string& description) {
    showStatus(description);
    button()->setEnabled(true);
    window_->setCloseButtonEnabled(true);
}

void App::openAlert(const char* title, const std::string& text) {
    openOver(newAlert(window_.get(), title, qt(text)));
}

void App::openOver(QDialog* dialog) {
    // Quitting stays possible while the dialog is up, and its end gives the keys back to the
    // window, so that Return reaches the primary button.
    dialog->addAction(window_->quitAction());
    connect(dialog, &QDialog::finished, window_.get(), &QWidget::activateWindow);
    dialog->open();
}

}  // namespace installer::app
