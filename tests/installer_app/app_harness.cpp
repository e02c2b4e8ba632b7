/*
 * Runs the installer's controller and its unattended mode on surroundings a test scripts. Both are
 * given seams that point back into the harness, so most settings a test changes after launch()
 * count from the next call on; `systemOpener` is read once, while the seams are built. The engine
 * and the history may be reached from another thread, so the call state and the recorded runs each
 * have a mutex. The engine's script has none and is to be set before a run starts.
 */
#include "app_harness.h"

#include <fcntl.h>
#include <unistd.h>
#include <QtTest/QtTest>

#include <filesystem>

#include "bundle_fixture.h"
#include "installer/app/unattended.h"
#include "installer/engine/install_failure.h"
#include "platform/system_errors.h"

namespace testsupport {

installer::app::EngineCall ScriptedEngine::call() {
    return [this](const std::string&, const std::string&, const installer::Progress& report,
                  installer::InstallFacts&) {
        {
            // Locked for the count alone: the texts are reported without the mutex, so calls() can
            // be asked meanwhile and already includes this run.
            std::lock_guard lock(mutex_);
            ++calls_;
        }
        for (const std::string& text : progress) report(text);
        // The wait gives up the mutex, which lets waitUntilHeld() see `held_`. Neither flag is
        // ever set back, so after one release() later calls pass straight through.
        if (holdAtEnd) {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        // With several failures set, the first in this order is raised; `result` is returned only
        // when none is.
        if (failure) throw installer::InstallFailure(*failure);
        if (failsStrangely) throw 17;
        if (systemFailure) platform::throwError(ENOENT, *systemFailure);
        return result;
    };
}

void ScriptedEngine::waitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
}

void ScriptedEngine::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

int ScriptedEngine::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

AppHarness::AppHarness(bool photoshopInstalled) {
    std::filesystem::create_directories(top_ / "Applications");
    std::filesystem::create_directories(top_ / "home/Applications");
    if (photoshopInstalled) {
        writeBundle(top_ / "home/Applications", {"Adobe Photoshop 2026/Adobe Photoshop 2026.app",
                                                 "com.adobe.Photoshop", "27.0"});
    }
    std::filesystem::create_directories(resources());
}

AppHarness::~AppHarness() {
    // A held call has nothing else to wake it, so it is released before the controller goes. The
    // engine and the lists its seams point to still exist then.
    engine.release();
    app_.reset();
}

installer::app::Seams AppHarness::seams() {
    installer::app::Seams seams;
    seams.home = [this] { return top_ / "home"; };
    seams.searchRoots = [this](const std::string& home) {
        return std::vector<std::string>{top_ / "Applications", home + "/Applications"};
    };
    seams.runningProcesses = [this] { return processes; };
    seams.resources = [this]() -> std::optional<std::string> {
        if (!resourcesPresent) return std::nullopt;
        return resources();
    };
    seams.install = engine.call();
    seams.openFile = [this](const std::string& file) {
        opened.push_back(file);
        return desktopOpens;
    };
    if (systemOpener) seams.openFile = installer::app::systemSeams({}).openFile;
    seams.record = [this](const installer::HistoryEntry& entry) {
        std::lock_guard lock(recordedMutex_);
        recorded_.push_back(entry);
    };
    return seams;
}

std::vector<installer::HistoryEntry> AppHarness::recorded() const {
    std::lock_guard lock(recordedMutex_);
    return recorded_;
}

installer::app::App& AppHarness::launch() {
    // Quitting is only counted, so a test goes on after it.
    app_ = std::make_unique<installer::app::App>(seams(), "1.1.7", [this] { ++quits; });
    app_->launch();
    if (!QTest::qWaitForWindowActive(app_->window())) qFatal("the window did not become active");
    return *app_;
}

namespace {

// Descriptor `target` goes to a fresh file until the object ends; then its text is read.
class Diverted {
  public:
    Diverted(int target, const std::string& file)
        : target_(target), saved_(::dup(target)), file_(file) {
        int opened =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        ::dup2(opened, target);
        ::close(opened);
    }
    ~Diverted() { restore(); }
    Diverted(const Diverted&) = delete;
    Diverted& operator=(const Diverted&) = delete;

    std::string text() {
        restore();
        return readFile(file_);
    }

  private:
    void restore() {
        // A negative `saved_` marks the descriptor as given back, so the destructor does nothing
        // after text().
        if (saved_ < 0) return;
        ::dup2(saved_, target_);
        ::close(saved_);
        saved_ = -1;
    }

    int target_, saved_;
    std::string file_;
};

}  // namespace

Outcome AppHarness::runUnattended() {
    Diverted out(1, top_ / "unattended.out");
    Diverted err(2, top_ / "unattended.err");
    Outcome outcome;
    outcome.status = installer::app::runUnattended(seams(), "1.1.7");
    outcome.out = out.text();
    outcome.err = err.text();
    return outcome;
}

}  // namespace testsupport
