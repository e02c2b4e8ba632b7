// The installer's controller and window on fake surroundings: a scripted engine, a fake
// "Applications" folder, a process list, a resources folder, a file opener and a quit that
// are all recorded. The window is shown on Qt's offscreen platform.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "installer/app/app.h"
#include "support/support.h"

namespace testsupport {

// An engine call the test steers: it reports its progress texts, then, when told to, waits
// until released; then it returns its result or fails with its message.
class ScriptedEngine {
  public:
    std::vector<std::string> progress;
    bool holdAtEnd = false;
    std::optional<std::string> failure;  // raised as an InstallFailure
    bool failsStrangely = false;         // raises an exception that is not a std::exception
    // Raised as the platform's std::system_error of ENOENT, described as this and the system's
    // description.
    std::optional<std::string> systemFailure;
    installer::InstallResult result{std::nullopt, "/installed/VelmoraPanel"};

    installer::app::EngineCall call();
    // Waits until a call has reported its texts and is held.
    void waitUntilHeld();
    void release();
    int calls() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    int calls_ = 0;
};

class AppHarness {
  public:
    // With a Photoshop 2026 stand-in in the fake Applications folder unless told otherwise.
    explicit AppHarness(bool photoshopInstalled = true);
    ~AppHarness();

    ScriptedEngine engine;
    std::vector<platform::RunningProcess> processes;
    bool resourcesPresent = true;
    std::vector<std::string> opened;  // files handed to the desktop
    bool desktopOpens = true;         // what the desktop answers when handed a file
    // The system's file opener instead of the recorded one above.
    bool systemOpener = false;
    int quits = 0;

    // The runs recorded in the history so far (from any thread).
    std::vector<installer::HistoryEntry> recorded() const;

    // Makes the controller, launches it and waits until its window is active.
    installer::app::App& launch();
    // Runs the unattended mode on the same surroundings; its standard output and error are
    // captured.
    Outcome runUnattended();
    installer::app::App& app() { return *app_; }
    std::string resources() const { return top_ / "Velmora Installer.app/Contents/Resources"; }

  private:
    installer::app::Seams seams();

    TempDir top_;
    mutable std::mutex recordedMutex_;
    std::vector<installer::HistoryEntry> recorded_;
    std::unique_ptr<installer::app::App> app_;
};

}  // namespace testsupport
