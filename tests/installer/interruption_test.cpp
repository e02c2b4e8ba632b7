// The install process dying at any point of an upgrade: the earlier installation is never
// lost, and the next install copes with whatever was left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "install_fixture.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
namespace messages = installer::messages;

// Runs the install in a child process that ends itself right after the k-th move or
// removal; true when it died there.
bool installDyingAfter(Sandbox& sandbox, int k) {
    pid_t child = ::fork();
    if (child == 0) {
        ScriptedOperations scripted;
        scripted.after[k] = [] { ::_exit(0); };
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

// True when `entry` of `earlier` lies, unchanged, in place or in a backup folder.
bool survives(const Sandbox& sandbox, const std::string& entry, const Tree& earlier) {
    if (snapshot(sandbox.extensions() + "/" + entry) == earlier) return true;
    for (const std::string& backup : sandbox.backupFolders()) {
        if (snapshot(backup + "/" + entry) == earlier) return true;
    }
    return false;
}

TEST(Interruption, TheEarlierInstallationSurvivesDeathAtEveryPoint) {
    auto release = makeRelease("1.1.7");
    auto earlier = makeRelease("1.1.6");
    const Tree earlierPanel = snapshot(earlier->root());
    const Tree earlierManifest = snapshot(earlier->envelopePath());
    int calls = 0;
    {
        Sandbox sandbox;
        sandbox.pack(*release);
        sandbox.installEarlier(*earlier);
        ScriptedOperations counted;
        sandbox.install(counted.operations());
        calls = static_cast<int>(counted.log.size());
    }
    ASSERT_GE(calls, 5);  // four moves and the staging folder's removal

    const std::vector<std::string> known = {messages::kPanelMissing, messages::kInstalledUnverified,
                                            messages::kUnsafeInstalledPath};
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE("died after call " + std::to_string(k));
        Sandbox sandbox;
        sandbox.pack(*release);
        sandbox.installEarlier(*earlier);
        ASSERT_TRUE(installDyingAfter(sandbox, k));

        EXPECT_TRUE(survives(sandbox, "VelmoraPanel", earlierPanel));
        EXPECT_TRUE(survives(sandbox, "VelmoraPanel.release.json", earlierManifest));
        bool newInPlace =
            snapshot(sandbox.installedPanel()) == snapshot(release->root()) &&
            snapshot(sandbox.installedManifest()) == snapshot(release->envelopePath());
        if (newInPlace) {
            testsupport::Outcome verified = testsupport::run(
                {{VELMORA_VERIFY, sandbox.installedManifest(), sandbox.installedPanel()}});
            EXPECT_EQ(verified.status, 0) << verified.err;
        }
        try {
            sandbox.install();
        } catch (const installer::InstallFailure& failure) {
            EXPECT_THAT(std::string(failure.what()), testing::AnyOfArray(known));
        }
        EXPECT_TRUE(sandbox.lockIsFree());
    }
}

}  // namespace
}  // namespace installtest
