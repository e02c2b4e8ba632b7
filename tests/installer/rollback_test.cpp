// The rollback of a swap that fails part-way: which undo steps run, in which order, and
// what the user is told when one of them fails too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "install_fixture.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
namespace messages = installer::messages;

// A short name for each move and removal of an upgrade of an installed release; empty for
// the other calls (folders made and flushed, the journal written and removed).
std::string label(const Call& call, const Sandbox& sandbox) {
    const std::string& item = call.from;
    if (call.verb != "move" && call.verb != "remove") return "";
    if (item.starts_with(sandbox.support() + "/install.journal")) return "";
    bool manifest = item.ends_with(".json");
    std::string what = manifest ? " manifest" : " panel";
    auto staging = [](const std::string& path) {
        return path.find("/.velmora-install-") != std::string::npos;
    };
    if (staging(item)) return call.verb == "remove" ? "remove staging" : "place" + what;
    if (item.find("/Backups/") != std::string::npos) return "restore" + what;
    if (item != sandbox.installedPanel() && item != sandbox.installedEnvelope()) return "?";
    if (call.verb == "remove") return "remove" + what;
    return (staging(call.to) ? "take back" : "aside") + what;
}

struct Rollback {
    const char* name;
    std::vector<std::string> failing;  // calls that fail, by label
    bool verificationFails;  // an installed file is changed right after the manifest is placed
    std::vector<std::string> calls;
    bool undoFails;
};

TEST(Rollback, UndoesExactlyWhatWasDone) {
    const std::vector<std::string> swap = {"aside panel", "aside manifest", "place panel",
                                           "place manifest"};
    const Rollback cases[] = {
        {"setting the panel aside fails",
         {"aside panel"},
         false,
         {"aside panel", "remove staging"}},
        {"setting the manifest aside fails",
         {"aside manifest"},
         false,
         {"aside panel", "aside manifest", "restore panel", "remove staging"}},
        {"placing the panel fails",
         {"place panel"},
         false,
         {"aside panel", "aside manifest", "place panel", "restore panel", "restore manifest",
          "remove staging"}},
        {"placing the manifest fails",
         {"place manifest"},
         false,
         {"aside panel", "aside manifest", "place panel", "place manifest", "take back panel",
          "restore panel", "restore manifest", "remove staging"}},
        {"the final verification fails",
         {},
         true,
         {"aside panel", "aside manifest", "place panel", "place manifest", "take back manifest",
          "take back panel", "restore panel", "restore manifest", "remove staging"}},
        {"placing the manifest fails, then restoring the panel",
         {"place manifest", "restore panel"},
         false,
         {"aside panel", "aside manifest", "place panel", "place manifest", "take back panel",
          "restore panel", "restore manifest", "remove staging"},
         true},
        {"the final verification fails, then taking the new manifest back",
         {"take back manifest"},
         true,
         {"aside panel", "aside manifest", "place panel", "place manifest", "take back manifest",
          "take back panel", "restore panel", "restore manifest", "remove staging"},
         true},
    };
    UpgradeReleases upgrade;
    for (const Rollback& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);
        Tree before = snapshot(sandbox.extensions());
        ScriptedOperations scripted;
        scripted.fails = [&](const Call& call) {
            return std::count(c.failing.begin(), c.failing.end(), label(call, sandbox)) > 0;
        };
        scripted.after = [&](const Call& call) {
            if (c.verificationFails && label(call, sandbox) == "place manifest") {
                testsupport::writeFile(sandbox.installedPanel() + "/index.html", "changed");
            }
        };
        std::string error;
        try {
            sandbox.install(scripted.operations());
            ADD_FAILURE() << "installed";
        } catch (const installer::InstallFailure& failure) {
            error = failure.what();
        } catch (const std::system_error& failure) {
            error = failure.what();
        }

        std::vector<std::string> calls;
        for (const Call& call : scripted.log) {
            if (!label(call, sandbox).empty()) calls.push_back(label(call, sandbox));
        }
        EXPECT_EQ(calls, c.calls);
        std::vector<std::string> backups = sandbox.backupFolders();
        ASSERT_EQ(backups.size(), 1u);
        if (c.undoFails) {
            EXPECT_EQ(error, messages::kManualRestoreStart + backups[0] +
                                 messages::kManualRestoreEnd + " " + messages::kKeepBackups);
            // The earlier release lies partly in place, partly in the backup folder.
            EXPECT_FALSE(fs::is_empty(backups[0]));
        } else {
            EXPECT_THAT(error, c.verificationFails
                                   ? verifierRejection("Release file modified: index.html")
                                   : std::string("injected move: Input/output error"));
            EXPECT_EQ(snapshot(sandbox.extensions()), before);
            EXPECT_TRUE(fs::is_empty(backups[0]));
        }
        EXPECT_EQ(sandbox.stagingFolders(), 0);
        EXPECT_TRUE(sandbox.lockIsFree());
    }
}

// After the failed undo of the manual-restore cases, every item of the earlier release is
// still somewhere: what could be moved back is in place, the rest in the backup folder.
TEST(Rollback, AFailedUndoLosesNothing) {
    auto release = makeRelease("1.1.7");
    auto earlier = makeRelease("1.1.6");
    Sandbox sandbox;
    sandbox.pack(*release);
    sandbox.installEarlier(*earlier);
    ScriptedOperations scripted;  // placing the manifest fails, then restoring the panel
    scripted.fails = [&](const Call& call) {
        std::string name = label(call, sandbox);
        return name == "place manifest" || name == "restore panel";
    };
    EXPECT_THROW(sandbox.install(scripted.operations()), installer::InstallFailure);
    std::string backup = sandbox.backupFolders().at(0);
    EXPECT_EQ(snapshot(backup + "/VelmoraPanel"), snapshot(earlier->root()));
    EXPECT_EQ(snapshot(sandbox.installedEnvelope()), snapshot(earlier->envelopePath()));
    EXPECT_FALSE(fs::exists(sandbox.installedPanel()));
}

}  // namespace
}  // namespace installtest
