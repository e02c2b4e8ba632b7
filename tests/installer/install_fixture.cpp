/*
 * Builds throwaway installations on disk, runs the real installer on them, and breaks or halts it
 * at chosen points. Releases from makeRelease are packed into a Sandbox or copied to its installed
 * locations, and install() then pins the files as they lie, unless a test has set `pinned`
 * earlier. ScriptedOperations sends each wrapped disk operation through one step that logs it, may
 * fail it, performs it and then calls a hook. The two fork-based helpers use that hook to end or
 * pause an install between two disk changes, while the parent examines the same folders.
 */
#include "install_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "installer/engine/sha.h"
#include "platform/file_lock.h"
#include "platform/system_errors.h"

namespace installtest {

namespace fs = std::filesystem;

// The order matters: the page and the helper's signature are settled before the inventory is
// taken, and signing comes last. A file written after that is an unlisted one.
std::unique_ptr<releasetest::Release> makeRelease(const std::string& version) {
    auto release = std::make_unique<releasetest::Release>();
    release->write("index.html", "<html>Velmora Panel " + version + "</html>\n");
    testsupport::signWith(testsupport::CodeSigningAuthority::developerId(),
                          release->file("native/velmora-helper"));
    release->inventory({"--version", version, "--channel", "assisted"});
    release->sign();
    return release;
}

// `dir_` is declared before the two paths and so is initialised first, as they are built from it.
// No payload.zip exists until pack() is called, and the extensions folder is not made here.
Sandbox::Sandbox() : home_(dir_ / "home"), resources_(dir_ / "resources") {
    fs::create_directories(home_);
    fs::create_directories(resources_);
    fs::create_directories(outside());
    fs::copy_file(VELMORA_VERIFY, resources_ + "/velmora-release-verify");
    fs::create_directories(helpers());
    fs::copy_file(VELMORA_DITTO, helpers() + "/ditto");
    fs::copy_file(VELMORA_CODESIGN_TOOL, helpers() + "/codesign");
}

Sandbox::Sandbox(const UpgradeReleases& upgrade, bool withEarlier) : Sandbox() {
    pack(*upgrade.release);
    if (withEarlier) installEarlier(*upgrade.earlier);
}

std::string Sandbox::extensions() const {
    return home_ + "/Library/Application Support/Adobe/CEP/extensions";
}

std::string Sandbox::support() const {
    return home_ + "/Library/Application Support/Velmora Installer";
}

// copy_file throws when its target exists, so the old payload goes first. Removing a missing file
// is no error, which lets the first pack() work too.
void Sandbox::pack(const releasetest::Release& release) const {
    fs::remove(resources_ + "/payload.zip");
    fs::copy_file(release.payload(), resources_ + "/payload.zip");
}

// Copies straight into place without running the installer, so it leaves no backup or progress
// text behind.
void Sandbox::installEarlier(const releasetest::Release& release) const {
    fs::create_directories(extensions());
    fs::copy(release.root(), installedPanel(), fs::copy_options::recursive);
    fs::copy_file(release.envelopePath(), installedEnvelope());
}

// Hashes are taken at the time of the call, so a payload replaced before install() is pinned as it
// is and passes as the expected one. To have a later change noticed, store the result in `pinned`
// first. The version, helper version, ABI and channel match reportOf("1.1.7") and must change with
// it.
installer::InstallerBuild Sandbox::build() const {
    return {installer::sha(resources_ + "/payload.zip"),
            installer::sha(resources_ + "/velmora-release-verify"),
            {installer::sha(helpers() + "/ditto"), ""},
            {installer::sha(helpers() + "/codesign"), ""},
            "1.1.7",
            "2.0.0",
            2,
            "assisted",
            ""};
}

installer::InstallResult Sandbox::install(const installer::InstallOperations& operations) {
    installer::Installer installer(pinned ? *pinned : build(), operations);
    // Facts start afresh for each install, while `progress` keeps growing over repeated ones.
    facts = {};
    return installer.install(
        resources_, home_, [this](const std::string& text) { progress.push_back(text); }, facts);
}

std::string Sandbox::installUnprivileged() {
    // Only an InstallFailure becomes text; other exceptions pass through.
    auto attempt = [this] {
        try {
            install();
            return std::string();
        } catch (const installer::InstallFailure& failure) {
            return std::string(failure.what());
        }
    };
    return ::geteuid() == 0 ? testsupport::runUnprivileged(dir_.path(), attempt) : attempt();
}

std::vector<std::string> Sandbox::backupFolders() const {
    std::vector<std::string> folders;
    // Iterating over a missing folder would throw; no folder simply means no backups.
    if (!fs::exists(backups())) return folders;
    for (const auto& entry : fs::directory_iterator(backups())) folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// A lock file that cannot be opened counts as not free.
bool Sandbox::lockIsFree() const {
    platform::Descriptor file = platform::openLockFile(support() + "/install.lock");
    return file && platform::tryLockExclusive(file) == platform::LockAttempt::acquired;
}

int Sandbox::stagingFolders() const {
    int found = 0;
    if (!fs::exists(extensions())) return found;
    for (const auto& entry : fs::directory_iterator(extensions())) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (entry.path().filename().string().rfind(".velmora-install-", 0) == 0) ++found;
    }
    return found;
}

std::string reportOf(const std::string& version) {
    return R"({"ok":true,"version":")" + version +
           R"(","helper_version":"2.0.0","helper_abi":2,"channel":"assisted","files":5})";
}

std::string verifierRejection(const std::string& message) {
    std::string line = releasetest::failureLine(message);
    // The runner drops the final line feed of the error output, so the expected message must lack
    // it too.
    line.pop_back();
    return installer::messages::kCheckFailed + line;
}

// The returned operations point back to this object, so it must outlive them and stay where it is.
// The hooks are looked up at each call and may be set after this returns. Operations not wrapped
// here, such as volumeOf, stay real and unlogged.
installer::InstallOperations ScriptedOperations::operations() {
    installer::InstallOperations real = installer::InstallOperations::real();
    auto step = [this](Call call, const std::function<void()>& action) {
        // Numbered from the log's length before the entry is added: the first call is 1. Reusing
        // the object continues the count.
        call.number = static_cast<int>(log.size()) + 1;
        log.push_back(call);
        if (fails && fails(call)) {
            // Thrown before the action, so the disk is unchanged though the call is logged.
            throw std::system_error(EIO, std::generic_category(), "injected " + call.verb);
        }
        action();
        if (after) after(call);
    };
    // The capture copies the real function before the assignment replaces it; calling real.move
    // inside would recurse.
    real.move = [step, move = real.move](const std::string& from, const std::string& to) {
        step({0, "move", from, to}, [&] { move(from, to); });
    };
    real.remove = [step, remove = real.remove](const std::string& path) {
        step({0, "remove", path, ""}, [&] { remove(path); });
    };
    real.createFolder = [step, create = real.createFolder](const std::string& path) {
        step({0, "create", path, ""}, [&] { create(path); });
    };
    real.writeDurably = [step, write = real.writeDurably](const std::string& path,
                                                          const std::string& bytes) {
        step({0, "write", path, ""}, [&] { write(path, bytes); });
    };
    real.syncFolder = [step, sync = real.syncFolder](const std::string& path) {
        step({0, "sync", path, ""}, [&] { sync(path); });
    };
    return real;
}

std::string expectRefused(Sandbox& sandbox, const installer::InstallOperations& operations) {
    Tree before = snapshot(sandbox.extensions());
    std::string message;
    try {
        sandbox.install(operations);
        // FAIL() would need a function returning void, so the failure is recorded and an empty
        // message returned.
        ADD_FAILURE() << "installed";
    } catch (const installer::InstallFailure& failure) {
        message = failure.what();
    }
    EXPECT_EQ(snapshot(sandbox.extensions()), before) << "the extensions folder changed";
    return message;
}

bool installDyingAfter(Sandbox& sandbox, ScriptedOperations scripted,
                       const std::function<bool(const Call&)>& diesAfter) {
    // The child shares the disk but has its own copy of memory, so the parent's `progress`,
    // `facts` and log stay unchanged.
    pid_t child = ::fork();
    if (child == 0) {
        auto before = scripted.after;
        scripted.after = [before, diesAfter](const Call& call) {
            if (before) before(call);
            // _exit runs no destructors, so neither the installer nor the Sandbox tidies up, as
            // after a kill. Status 0 means it died here; 1 means the install ended first.
            if (diesAfter(call)) ::_exit(0);
        };
        try {
            sandbox.install(scripted.operations());
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::shared_ptr<void> installPausedAfter(Sandbox& sandbox,
                                         const std::function<bool(const Call&)>& pausesAfter) {
    int paused[2];
    int resume[2];
    // Close-on-exec keeps programs the install starts from holding pipe ends open, which would
    // hide the end of a pipe from its reader.
    if (::pipe2(paused, O_CLOEXEC) != 0 || ::pipe2(resume, O_CLOEXEC) != 0) {
        platform::throwErrno("pipe2");
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(paused[0]);
        ::close(resume[1]);
        ScriptedOperations scripted;
        bool pausedOnce = false;
        // The child closed its copy of resume's write end above; otherwise its read here could
        // never see the pipe end.
        scripted.after = [&](const Call& call) {
            if (pausedOnce || !pausesAfter(call)) return;
            pausedOnce = true;
            char byte = 0;
            // The parent lets go by closing its end: the read returns at the end of the pipe.
            if (::write(paused[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 0) ::_exit(2);
        };
        try {
            sandbox.install(scripted.operations());
            ::_exit(0);
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(paused[1]);
    ::close(resume[0]);
    char byte = 0;
    // A child that exits without pausing closes the last write end, so the read returns 0 instead
    // of blocking.
    EXPECT_EQ(::read(paused[0], &byte, 1), 1) << "the install never reached its pause";
    ::close(paused[0]);
    // A shared_ptr runs its deleter even for a null pointer. The caller must keep the result,
    // since dropping it resumes the install at once. Closing comes before waiting, or both
    // processes would wait for each other.
    return std::shared_ptr<void>(nullptr, [child, resume = resume[1]](void*) {
        ::close(resume);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the paused install did not install";
    });
}

}  // namespace installtest
