// What an attacker, a careless user or an unusual machine can do to an install: packed files
// swapped while it runs, a first installation whose undo fails, the support folder on
// another volume, and another first run making the same folders at the same time.
#include <gtest/gtest.h>

#include <filesystem>

#include "install_fixture.h"
#include "installer/engine/ensure_directory.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
namespace messages = installer::messages;
using installer::InstallOperations;

// After unpacking has begun, the bundle's payload is a release with an unlisted file, and its
// verifier and codesign are scripts that approve everything and leave a mark. The stand-in
// ditto that makes the swap is a system program, run where it is.
void swapPackedFilesDuringUnpacking(Sandbox& s, ScriptedOperations&, InstallOperations&) {
    s.pinned = s.build();
    std::string payload = s.resources() + "/payload.zip";
    fs::copy_file(payload, s.outside() + "/genuine.zip");
    auto unlisted = makeRelease("1.1.7");
    testsupport::writeFile(unlisted->file("js/unlisted.js"), "steal()");
    s.pack(*unlisted);
    fs::rename(payload, s.outside() + "/payload.zip");
    fs::rename(s.outside() + "/genuine.zip", payload);
    std::string mark = "touch '" + s.outside() + "/ran'\n";
    std::string verifier = s.outside() + "/velmora-release-verify";
    testsupport::writeFile(verifier, "#!/bin/sh\n" + mark + "echo '" + reportOf("1.1.7") + "'\n");
    std::string codesign = s.outside() + "/codesign";
    testsupport::writeFile(codesign, "#!/bin/sh\n" + mark);
    std::string ditto = s.outside() + "/ditto";
    testsupport::writeFile(ditto, "#!/bin/sh\ncp '" + s.outside() + "/payload.zip' '" + verifier +
                                      "' '" + s.resources() + "/'\ncp '" + codesign + "' '" +
                                      s.helpers() + "/'\nexec '" VELMORA_DITTO "' \"$@\"\n");
    for (const std::string& script : {ditto, verifier, codesign}) {
        fs::permissions(script, fs::perms::owner_all);
    }
    s.pinned->ditto = {"", ditto};
}

// On a first installation the new panel fails its check in place and cannot be taken back.
void strandTheNewPanel(Sandbox& s, ScriptedOperations& scripted, InstallOperations&) {
    scripted.after = [&s](const Call& call) {
        if (call.verb == "move" && call.to == s.installedEnvelope()) {
            testsupport::writeFile(s.installedPanel() + "/index.html", "changed");
        }
    };
    scripted.fails = [&s](const Call& call) {
        return call.verb == "move" && call.from == s.installedPanel();
    };
}

// Everything under the support folder lies on a volume of its own.
void supportOnAnotherVolume(Sandbox& s, ScriptedOperations&, InstallOperations& operations) {
    operations.volumeOf = [real = operations.volumeOf,
                           support = s.support()](const std::string& path) {
        return real(path) + (path.starts_with(support) ? 1 : 0);
    };
}

// Each folder of the home folder's chain has just been made by another run when this one
// makes it.
void anotherRunMakesEachFolderFirst(Sandbox&, ScriptedOperations&, InstallOperations& operations) {
    operations.createFolder = [real = operations.createFolder](const std::string& path) {
        if (path.find("/.velmora-install-") == std::string::npos) {
            installer::createPrivateFolder(path);
        }
        real(path);
    };
}

struct Hazard {
    const char* name;
    bool earlier;  // a 1.1.6 is installed before
    std::function<void(Sandbox&, ScriptedOperations&, InstallOperations&)> prepare;
    // The message expected, or empty when the install must succeed.
    std::function<std::string(const Sandbox&)> message;
    // What else must hold afterwards; `before` is the extensions folder before the install.
    std::function<void(const Sandbox&, const Tree& before)> check;
};

TEST(Hazards, EachEndsSoundly) {
    const Hazard cases[] = {
        {"packed files swapped in the bundle while unpacking", true, swapPackedFilesDuringUnpacking,
         [](const Sandbox&) { return ""; },
         [](const Sandbox& s, const Tree&) {
             EXPECT_FALSE(fs::exists(s.installedPanel() + "/js/unlisted.js"));
             EXPECT_FALSE(fs::exists(s.outside() + "/ran"));
             EXPECT_EQ(
                 testsupport::run({{VELMORA_VERIFY, s.installedEnvelope(), s.installedPanel()}})
                     .status,
                 0);
         }},
        {"a first installation whose undo fails", false, strandTheNewPanel,
         [](const Sandbox& s) {
             return messages::kLeftInPlaceStart + s.installedPanel() + messages::kLeftInPlaceEnd;
         },
         [](const Sandbox& s, const Tree&) {
             EXPECT_FALSE(fs::exists(s.backups()));  // never made, so never named
         }},
        {"the support folder on another volume", true, supportOnAnotherVolume,
         [](const Sandbox&) { return messages::kSeparateVolumes; },
         [](const Sandbox& s, const Tree& before) {
             EXPECT_EQ(snapshot(s.extensions()), before);
             EXPECT_TRUE(s.progress.empty());
         }},
        {"another first run makes each folder just before this one", false,
         anotherRunMakesEachFolderFirst, [](const Sandbox&) { return ""; },
         [](const Sandbox&, const Tree&) {}},
    };
    UpgradeReleases upgrade;
    const releasetest::Release& release = *upgrade.release;
    for (const Hazard& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade, c.earlier);
        Tree before = snapshot(sandbox.extensions());
        ScriptedOperations scripted;
        InstallOperations operations = scripted.operations();
        c.prepare(sandbox, scripted, operations);
        std::string message;
        try {
            sandbox.install(operations);
        } catch (const installer::InstallFailure& failure) {
            message = failure.what();
        }
        EXPECT_EQ(message, c.message(sandbox));
        c.check(sandbox, before);
        EXPECT_EQ(sandbox.stagingFolders(), 0);
        EXPECT_TRUE(sandbox.lockIsFree());

        // Whatever was left, the next ordinary run with the bundle's own files installs the
        // release.
        sandbox.pinned.reset();
        sandbox.pack(release);
        fs::copy_file(VELMORA_VERIFY, sandbox.resources() + "/velmora-release-verify",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VELMORA_CODESIGN_TOOL, sandbox.helpers() + "/codesign",
                      fs::copy_options::overwrite_existing);
        EXPECT_NO_THROW(sandbox.install());
        EXPECT_EQ(snapshot(sandbox.installedPanel()), snapshot(release.root()));
    }
}

}  // namespace
}  // namespace installtest
