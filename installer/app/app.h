// The installer's controller: builds the window, runs the start action with the engine on a
// background thread, shows progress and the outcome, opens the guide, and holds the one rule
// for quitting.
#pragma once

#include <QDialog>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>

#include "installer/app/installer_window.h"
#include "installer/app/start_action.h"

namespace installer::app {

class RunRecord;

class App : public QObject {
    Q_OBJECT

  public:
    // `quit` ends the application; by default the event loop's own quit.
    // `version` is the release the build installs, shown in the window.
    App(Seams seams, std::string version, std::function<void()> quit = defaultQuit());
    ~App() override;

    // Builds the menu and the window and shows the window in front.
    void launch();

    // The primary button: quits after a success, otherwise checks for Photoshop and, when
    // nothing refuses, starts the installation in the background.
    void start();
    // The guide button: hands the guide among the resources to the desktop, or, when that
    // fails, says so in an alert that gives the guide's path.
    void showGuide();
    // The status line, clicked or given Space: its whole text in a view over the window, where
    // it can be selected and copied.
    void showWholeStatus();
    // Whether a request to quit is granted: refused while an installation runs.
    bool shouldTerminate() const;
    // Every way of quitting (menu, Ctrl+Q, close button, the button after success) comes here.
    void requestQuit();

    InstallerWindow* window() const { return window_.get(); }
    QLabel* status() const { return window_->status(); }
    InstallerButton* button() const { return window_->button(); }
    bool finished() const { return finished_; }

  private:
    static std::function<void()> defaultQuit();

    void installInBackground(RunRecord& run);
    void showStatus(const std::string& text);
    void succeeded(const InstallResult& result);
    void failed(const std::string& description);
    // The alert of `title` and `text` over the window.
    void openAlert(const char* title, const std::string& text);
    // Opens `dialog` over the window, keeping Ctrl+Q working and giving the keys back to the
    // window when it ends.
    void openOver(QDialog* dialog);

    const Seams seams_;
    const std::string version_;
    std::function<void()> quit_;
    std::unique_ptr<InstallerWindow> window_;
    bool finished_ = false;
    // Runs the one installation at a time; declared last, so that it is destroyed first and
    // waits for a running task before anything that task posts to is gone.
    QThreadPool background_;
};

}  // namespace installer::app
