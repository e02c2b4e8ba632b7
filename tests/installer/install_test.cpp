// The install transaction on sandbox homes with the real verifier, ditto and codesign:
// what it installs and backs up, and every refusal, each leaving the earlier installation
// as it was, no staging folder and a free lock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <system_error>

#include "install_fixture.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "platform/file_lock.h"
#include "platform/json.h"
#include "platform/system_errors.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
namespace messages = installer::messages;
using installer::InstallOperations;

const std::vector<std::string> kAllProgress = {messages::kChecking, messages::kPreparing,
                                               messages::kSwapping};

std::string newerMessage() {
    return std::string(messages::kNewerInstalledStart) + "1.1.7" + messages::kNewerInstalledEnd;
}

TEST(Install, MessagesReadAsWritten) {
    EXPECT_EQ(newerMessage(),
              "Máy đang dùng bản mới hơn 1.1.7. Bộ cài không hạ phiên bản; hãy dùng bộ cài mới "
              "nhất từ Velmora.");
    EXPECT_EQ(std::string(messages::kCheckFailed), "Không thể hoàn tất kiểm tra bộ cài. ");
}

struct Upgrade {
    const char* name;
    std::string earlier;  // version installed before, none when empty
    bool panelOnly;       // an installed panel without its manifest
};

TEST(Install, InstallsAndBacksUpTheEarlierRelease) {
    const Upgrade cases[] = {
        {"first installation", ""},
        {"over 1.1.6", "1.1.6"},
        {"the same version again", "1.1.7"},
        {"over 0.9.12", "0.9.12"},
        {"over a panel without its manifest, which does not verify", "1.1.6", true},
    };
    auto release = makeRelease("1.1.7");
    for (const Upgrade& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        sandbox.pack(*release);
        auto earlier = c.earlier.empty() ? nullptr : makeRelease(c.earlier);
        if (earlier) {
            sandbox.installEarlier(*earlier);
            if (c.panelOnly) {
                fs::remove(sandbox.installedEnvelope());
                testsupport::writeFile(sandbox.installedPanel() + "/index.html", "edited");
            }
        }
        Tree panelBefore = snapshot(sandbox.installedPanel());
        Tree manifestBefore = snapshot(sandbox.installedEnvelope());

        installer::InstallResult result = sandbox.install();

        EXPECT_EQ(result.installed, sandbox.installedPanel());
        EXPECT_EQ(snapshot(sandbox.installedPanel()), snapshot(release->root()));
        EXPECT_EQ(snapshot(sandbox.installedEnvelope()), snapshot(release->envelopePath()));
        EXPECT_EQ(sandbox.progress, kAllProgress);
        EXPECT_EQ(sandbox.stagingFolders(), 0);
        EXPECT_TRUE(sandbox.lockIsFree());
        if (!earlier) {
            EXPECT_FALSE(result.backup);
            EXPECT_FALSE(fs::exists(sandbox.backups()));
            continue;
        }
        ASSERT_EQ(sandbox.backupFolders(), std::vector<std::string>{result.backup.value()});
        EXPECT_TRUE(std::regex_match(
            fs::path(*result.backup).filename().string(),
            std::regex(
                R"(\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12})")));
        EXPECT_EQ(snapshot(*result.backup + "/VelmoraPanel"), panelBefore);
        EXPECT_EQ(snapshot(*result.backup + "/VelmoraPanel.release.json"), manifestBefore);
        EXPECT_EQ(std::distance(fs::directory_iterator(*result.backup), {}), c.panelOnly ? 1 : 2);
    }
}

using testing::AllOf;
using testing::EndsWith;
using testing::StartsWith;

struct Refusal {
    const char* name;
    testing::Matcher<std::string> message;
    std::size_t progress;  // texts reported before the refusal
    // Prepares the sandbox, which holds the 1.1.7 payload and an installed 1.1.6, and the
    // operations; what it returns is kept until the install has ended.
    std::function<std::shared_ptr<void>(Sandbox&, InstallOperations&)> prepare;
};

// The start of the message for a volume that fills up while staging, before the system's
// description.
std::string stagingNoSpace() {
    return messages::kStagingNoSpace + std::string(messages::kDetail);
}

// Makes the creation of the staging folder fail with the system's error `code`.
void failStaging(InstallOperations& operations, int code) {
    operations.createFolder = [code, create = operations.createFolder](const std::string& path) {
        if (path.find("/.velmora-install-") != std::string::npos) {
            platform::throwError(code, path);
        }
        create(path);
    };
}

std::shared_ptr<void> replaceEarlier(Sandbox& sandbox, const std::string& version) {
    fs::remove_all(sandbox.installedPanel());
    fs::remove(sandbox.installedEnvelope());
    auto release = makeRelease(version);
    sandbox.installEarlier(*release);
    return nullptr;
}

TEST(Install, RefusalsLeaveEverythingAsItWas) {
    const Refusal cases[] = {
        {"installed 1.1.8", newerMessage(), 2,
         [](Sandbox& s, InstallOperations&) { return replaceEarlier(s, "1.1.8"); }},
        {"installed 1.1.10", newerMessage(), 2,
         [](Sandbox& s, InstallOperations&) { return replaceEarlier(s, "1.1.10"); }},
        {"installed envelope corrupted", messages::kInstalledNotAuthentic, 2,
         [](Sandbox& s, InstallOperations&) {
             testsupport::writeFile(s.installedEnvelope(), "{\"alg\":");
             return nullptr;
         }},
        {"manifest without panel", messages::kPanelMissing, 2,
         [](Sandbox& s, InstallOperations&) {
             fs::remove_all(s.installedPanel());
             return nullptr;
         }},
        {"link at the installed panel", messages::kUnsafeInstalledPath, 2,
         [](Sandbox& s, InstallOperations&) {
             fs::rename(s.installedPanel(), s.outside() + "/VelmoraPanel");
             fs::create_directory_symlink(s.outside() + "/VelmoraPanel", s.installedPanel());
             return nullptr;
         }},
        {"link at the installed envelope", messages::kUnsafeInstalledPath, 2,
         [](Sandbox& s, InstallOperations&) {
             fs::rename(s.installedEnvelope(), s.outside() + "/VelmoraPanel.release.json");
             fs::create_symlink(s.outside() + "/VelmoraPanel.release.json", s.installedEnvelope());
             return nullptr;
         }},
        {"Photoshop running", messages::kPhotoshopOpenedDuringInstall, 2,
         [](Sandbox&, InstallOperations& operations) {
             operations.runningProcesses = [] {
                 return std::vector<platform::RunningProcess>{
                     {1, "/usr/bin/zsh", "zsh", "zsh"},
                     {2, "/Applications/Adobe 2026/Adobe.app/Contents/MacOS/Adobe", "Adobe",
                      "com.adobe.PhotoShop"}};
             };
             return nullptr;
         }},
        {"lock held by another install", messages::kAnotherInstall, 0,
         [](Sandbox& s, InstallOperations&) -> std::shared_ptr<void> {
             fs::create_directories(s.support());
             auto file = std::make_shared<platform::Descriptor>(
                 platform::openLockFile(s.support() + "/install.lock"));
             EXPECT_EQ(platform::tryLockExclusive(*file), platform::LockAttempt::acquired);
             return file;
         }},
        // Another install holds the lock while it works: paused with its staging folder and
        // its journal written, before its first move. This run takes the lock before it
        // recovers a journal or removes a staging folder, so both stay, and the other install
        // then ends as it would have.
        {"lock held by an install that is swapping", messages::kAnotherInstall, 0,
         [](Sandbox& s, InstallOperations&) -> std::shared_ptr<void> {
             std::string journal = s.support() + "/install.journal";
             std::shared_ptr<void> first = installPausedAfter(s, [journal](const Call& call) {
                 return call.verb == "move" && call.to == journal;
             });
             EXPECT_EQ(s.stagingFolders(), 1);
             return std::shared_ptr<void>(nullptr, [first, journal](void*) {
                 EXPECT_TRUE(fs::exists(journal)) << "the other install's journal is gone";
             });
         }},
        {"link at the lock file", messages::kLockNotCreated, 0,
         [](Sandbox& s, InstallOperations&) {
             std::string lock = s.support() + "/install.lock";
             fs::create_directories(s.support());
             fs::create_symlink(s.outside() + "/lock", lock);
             // Removed once the install has ended, so that the lock can be taken again.
             return std::shared_ptr<void>(nullptr, [lock](void*) { fs::remove(lock); });
         }},
        {"1,200,000,000 bytes free", messages::kNoSpace, 0,
         [](Sandbox&, InstallOperations& operations) {
             operations.freeSpace = [](const std::string&) { return 1'200'000'000u; };
             return nullptr;
         }},
        {"the volume full when the staging folder is made", StartsWith(stagingNoSpace() + "/"), 1,
         [](Sandbox&, InstallOperations& operations) {
             failStaging(operations, ENOSPC);
             return nullptr;
         }},
        {"the user's quota used up when the staging folder is made",
         AllOf(StartsWith(stagingNoSpace()), EndsWith(": Disk quota exceeded")), 1,
         [](Sandbox&, InstallOperations& operations) {
             failStaging(operations, EDQUOT);
             return nullptr;
         }},
        {"staged release of another version", messages::kWrongRelease, 2,
         [](Sandbox& s, InstallOperations&) {
             s.pack(*makeRelease("1.1.8"));
             return nullptr;
         }},
        // The panel's helper would answer every request of such an installation with
        // "Incomplete runtime inventory".
        {"staged release without the panel's host script",
         messages::kIncompleteRelease + std::string(messages::kDetail) +
             messages::kRuntimeFilesUnlisted + "host/bootstrap.jsx",
         2,
         [](Sandbox& s, InstallOperations&) {
             auto release = makeRelease("1.1.7");
             release->drop("host/bootstrap.jsx");
             release->sign();
             s.pack(*release);
             return nullptr;
         }},
        {"staged helper unsigned",
         AllOf(StartsWith(messages::kCheckFailed + std::string("codesign: /")),
               EndsWith("/extension/native/velmora-helper: no intact code signature")),
         2,
         [](Sandbox& s, InstallOperations&) {
             releasetest::Release unsignedHelper;
             s.pack(unsignedHelper);
             return nullptr;
         }},
    };
    UpgradeReleases upgrade;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);
        InstallOperations operations = InstallOperations::real();
        std::shared_ptr<void> held = c.prepare(sandbox, operations);
        EXPECT_THAT(expectRefused(sandbox, operations), c.message);
        held.reset();
        EXPECT_EQ(sandbox.progress, std::vector<std::string>(kAllProgress.begin(),
                                                             kAllProgress.begin() + c.progress));
        EXPECT_TRUE(sandbox.lockIsFree());
    }
}

// A customer build requires its own team of the verifier, for the staged release and in place.
TEST(Install, ACustomerBuildRequiresItsTeam) {
    const struct {
        const char* team;
        std::optional<std::string> refusal;
    } cases[] = {
        {"DEVTEAM001", std::nullopt},
        {"OTHERTEAM1", verifierRejection("Wrong required Apple team")},
    };
    releasetest::Release release;
    testsupport::signWith(testsupport::CodeSigningAuthority::developerId(),
                          release.file("native/velmora-helper"));
    release.inventory({"--version", "1.1.7", "--channel", "customer", "--team", "DEVTEAM001"});
    release.sign();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.team);
        Sandbox sandbox;
        sandbox.pack(release);
        installer::InstallerBuild build = sandbox.build();
        build.channel = "customer";
        build.team = c.team;
        sandbox.pinned = build;
        if (!c.refusal) {
            sandbox.install();
            EXPECT_EQ(snapshot(sandbox.installedPanel()), snapshot(release.root()));
            continue;
        }
        try {
            sandbox.install();
            ADD_FAILURE() << "installed";
        } catch (const installer::InstallFailure& failure) {
            EXPECT_EQ(failure.what(), *c.refusal);
        }
        EXPECT_FALSE(fs::exists(sandbox.installedPanel()));
    }
}

TEST(Install, ContinuesWithOneByteMoreThanTheFloor) {
    Sandbox sandbox;
    sandbox.pack(*makeRelease("1.1.7"));
    InstallOperations operations = InstallOperations::real();
    operations.freeSpace = [](const std::string&) { return 1'200'000'001u; };
    EXPECT_NO_THROW(sandbox.install(operations));
}

// Another program that lies in a folder named after Photoshop is not Photoshop.
TEST(Install, ContinuesWhileAProgramUnderAPhotoshopFolderRuns) {
    Sandbox sandbox;
    sandbox.pack(*makeRelease("1.1.7"));
    InstallOperations operations = InstallOperations::real();
    operations.runningProcesses = [] {
        return std::vector<platform::RunningProcess>{
            {2, "/home/u/Photoshop plugins/Velmora Installer.app/Contents/MacOS/velmora-installer",
             "velmora-installe", "vn.velmora.installer"}};
    };
    EXPECT_NO_THROW(sandbox.install(operations));
}

// Writes over `path` a script that leaves a mark in the sandbox's outside folder.
void replaceByMarkingScript(const Sandbox& s, const std::string& path) {
    testsupport::writeFile(path, "#!/bin/sh\ntouch \"" + s.outside() + "/ran\"\n");
    fs::permissions(path, fs::perms::owner_all);
}

// A packed file or bundled helper program changed after the build, missing, or not a regular
// file is refused as tampering before anything is unpacked or run; what the system said of one
// that could not be opened follows the message.
TEST(Install, PackedFilesAreProvenFirst) {
    using Detail = std::function<std::string(const Sandbox&)>;
    struct Case {
        const char* name;
        std::function<void(const Sandbox&)> change;
        Detail detail;  // empty: the tampering message alone
    };
    // The description of a file missing from the resources folder, or else the helpers folder.
    auto missing = [](const char* file, bool inResources) -> Detail {
        return [file, inResources](const Sandbox& s) {
            return (inResources ? s.resources() : s.helpers()) + "/" + file +
                   ": No such file or directory";
        };
    };
    const Case cases[] = {
        {"one byte of the payload",
         [](const Sandbox& s) {
             std::string bytes = testsupport::readFile(s.resources() + "/payload.zip");
             bytes[bytes.size() / 2] ^= 1;
             testsupport::writeFile(s.resources() + "/payload.zip", bytes);
         },
         {}},
        {"the verifier, which must not run",
         [](const Sandbox& s) {
             replaceByMarkingScript(s, s.resources() + "/velmora-release-verify");
         },
         {}},
        {"ditto, which must not run",
         [](const Sandbox& s) { replaceByMarkingScript(s, s.helpers() + "/ditto"); },
         {}},
        {"codesign, which must not run",
         [](const Sandbox& s) { replaceByMarkingScript(s, s.helpers() + "/codesign"); },
         {}},
        {"missing payload", [](const Sandbox& s) { fs::remove(s.resources() + "/payload.zip"); },
         missing("payload.zip", true)},
        {"missing verifier",
         [](const Sandbox& s) { fs::remove(s.resources() + "/velmora-release-verify"); },
         missing("velmora-release-verify", true)},
        {"missing ditto", [](const Sandbox& s) { fs::remove(s.helpers() + "/ditto"); },
         missing("ditto", false)},
        {"missing codesign", [](const Sandbox& s) { fs::remove(s.helpers() + "/codesign"); },
         missing("codesign", false)},
        {"the payload a folder",
         [](const Sandbox& s) {
             fs::remove(s.resources() + "/payload.zip");
             fs::create_directory(s.resources() + "/payload.zip");
         },
         [](const Sandbox& s) {
             return s.resources() + "/payload.zip: not a regular file: Invalid argument";
         }},
        {"the payload a link to the pinned payload",
         [](const Sandbox& s) {
             fs::rename(s.resources() + "/payload.zip", s.outside() + "/payload.zip");
             fs::create_symlink(s.outside() + "/payload.zip", s.resources() + "/payload.zip");
         },
         [](const Sandbox& s) {
             return s.resources() + "/payload.zip: Too many levels of symbolic links";
         }},
    };
    auto release = makeRelease("1.1.7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        sandbox.pack(*release);
        sandbox.pinned = sandbox.build();
        c.change(sandbox);
        std::string message = messages::kTampered;
        if (c.detail) message += messages::kDetail + c.detail(sandbox);
        ScriptedOperations scripted;
        try {
            sandbox.install(scripted.operations());
            ADD_FAILURE() << "installed";
        } catch (const installer::InstallFailure& failure) {
            EXPECT_EQ(failure.what(), message);
        }
        // The staging folder the files were being copied into is all that was made, and it
        // is gone again.
        std::vector<std::string> calls;
        for (const Call& call : scripted.log) {
            if (call.from.find("/.velmora-install-") != std::string::npos)
                calls.push_back(call.verb);
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"create", "remove"}));
        EXPECT_EQ(sandbox.progress, std::vector<std::string>{messages::kChecking});
        EXPECT_TRUE(fs::is_empty(sandbox.extensions()));
        EXPECT_FALSE(fs::exists(sandbox.outside() + "/ran"));
    }
}

// A tmpfs of `kilobytes` mounted at `folder` in a mount namespace of the test's own, unmounted
// again with the object.
class SmallVolume {
  public:
    SmallVolume(const std::string& folder, int kilobytes) : folder_(folder) {
        fs::create_directories(folder);
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallVolume() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool mounted() const { return mounted_; }

  private:
    std::string folder_;
    bool mounted_ = false;
};

// The volume fills up for real while the packed files are copied into the staging folder: the
// home folder's Library is a volume smaller than the verifier, whose free space is taken to be
// enough. The message says to free space, the system's words after it; nothing stays behind.
TEST(Install, AVolumeThatFillsUpWhileStagingAsksForSpace) {
    constexpr int kVolumeKilobytes = 16;
    Sandbox sandbox;
    sandbox.pack(*makeRelease("1.1.7"));
    ASSERT_GT(fs::file_size(sandbox.resources() + "/velmora-release-verify"),
              kVolumeKilobytes * 1024u);
    SmallVolume volume(sandbox.home() + "/Library", kVolumeKilobytes);
    if (!volume.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    fs::create_directories(sandbox.extensions());
    InstallOperations operations = InstallOperations::real();
    operations.freeSpace = [](const std::string&) { return installer::kFreeSpaceFloor + 1; };

    EXPECT_EQ(expectRefused(sandbox, operations),
              stagingNoSpace() + "write: No space left on device");
    EXPECT_EQ(sandbox.progress, std::vector<std::string>{messages::kChecking});
    EXPECT_EQ(sandbox.stagingFolders(), 0);
    EXPECT_TRUE(sandbox.lockIsFree());
}

// What a stand-in for the packed verifier answers: a report line with status 0, or, for an
// empty report, a failure line with status 1.
std::string answer(const std::string& report) {
    if (report.empty()) return "echo 'Release verification failed: stand-in' >&2; exit 1";
    return "echo '" + report + "'";
}

// Replaces the packed verifier with a script that answers `staged` for the staged release and
// for the new release in place, `installed` for the earlier installation checked whole and
// `envelope` for its envelope checked alone.
void useStandInVerifier(const Sandbox& sandbox, const std::string& staged,
                        const std::string& installed, const std::string& envelope = "") {
    std::string script = "#!/bin/sh\ncase \"$*\" in\n*--envelope-only*) " + answer(envelope) +
                         " ;;\n*--accept-previous-keys*) " + answer(installed) + " ;;\n*) " +
                         answer(staged) + " ;;\nesac\n";
    std::string path = sandbox.resources() + "/velmora-release-verify";
    testsupport::writeFile(path, script);
    fs::permissions(path, fs::perms::owner_all);
}

struct Reports {
    const char* name;
    std::string staged;
    std::string installed;
    std::optional<std::string> message;  // none: installed
    std::string envelope = "";           // the installed envelope's report, checked alone
};

TEST(Install, VerifierReportsMustMatchThisInstaller) {
    const std::string good = reportOf("1.1.7");
    const Reports cases[] = {
        {"staged: channel customer",
         R"({"ok":true,"version":"1.1.7","helper_version":"2.0.0","helper_abi":2,"channel":"customer"})",
         good, messages::kWrongRelease},
        {"staged: helper_version 2.0.1",
         R"({"ok":true,"version":"1.1.7","helper_version":"2.0.1","helper_abi":2,"channel":"assisted"})",
         good, messages::kWrongRelease},
        {"staged: helper_abi 3",
         R"({"ok":true,"version":"1.1.7","helper_version":"2.0.0","helper_abi":3,"channel":"assisted"})",
         good, messages::kWrongRelease},
        {"staged: helper_abi as text",
         R"({"ok":true,"version":"1.1.7","helper_version":"2.0.0","helper_abi":"2","channel":"assisted"})",
         good, messages::kWrongRelease},
        {"staged: helper_abi 2.0",
         R"({"ok":true,"version":"1.1.7","helper_version":"2.0.0","helper_abi":2.0,"channel":"assisted"})",
         good, messages::kWrongRelease},
        {"staged: ok missing",
         R"({"version":"1.1.7","helper_version":"2.0.0","helper_abi":2,"channel":"assisted"})",
         good, messages::kWrongRelease},
        {"staged: an array", "[]", good, messages::kWrongRelease},
        {"staged: other order and extra members",
         R"({"extra":[1],"channel":"assisted","helper_abi":2,"helper_version":"2.0.0","version":"1.1.7","ok":true})",
         good, std::nullopt},
        {"installed: same version, helper_abi 1", good,
         R"({"ok":true,"version":"1.1.7","helper_version":"1.0.0","helper_abi":1})",
         messages::kHelperInterface},
        {"installed: same version, no helper_abi", good, R"({"ok":true,"version":"1.1.7"})",
         messages::kHelperInterface},
        {"installed: 1.2", good, R"({"ok":true,"version":"1.2"})", newerMessage()},
        {"installed: older, any helper_abi", good,
         R"({"ok":true,"version":"1.1.6","helper_abi":1})", std::nullopt},
        {"installed: ok false", good, R"({"ok":false,"version":"1.1.6"})",
         messages::kInstalledUnverified},
        {"installed: version a number", good, R"({"ok":true,"version":117})",
         messages::kInstalledUnverified},
        // A damaged installation: its envelope is authentic, its files differ.
        {"damaged: same version, helper_abi 1", good, "", messages::kHelperInterface,
         R"({"ok":true,"version":"1.1.7","helper_version":"1.0.0","helper_abi":1})"},
        {"damaged: same version, helper_abi 2", good, "", std::nullopt, good},
        {"damaged: 1.1.10", good, "", newerMessage(), reportOf("1.1.10")},
        {"damaged: ok false", good, "", messages::kInstalledUnverified,
         R"({"ok":false,"version":"1.1.6"})"},
        {"not authentic", good, "", messages::kInstalledNotAuthentic, ""},
    };
    UpgradeReleases upgrade;
    for (const Reports& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);
        useStandInVerifier(sandbox, c.staged, c.installed, c.envelope);
        if (c.message) {
            EXPECT_EQ(expectRefused(sandbox), *c.message);
        } else {
            EXPECT_NO_THROW(sandbox.install());
        }
        EXPECT_EQ(sandbox.stagingFolders(), 0);
        EXPECT_TRUE(sandbox.lockIsFree());
    }
}

// The earlier installation is checked while the new release is unpacked, yet its verdict is
// read only at its own turn: a refusal of the staged release still comes first, and a check
// still running then is ended at once, leaving no process behind.
TEST(Install, ARefusedStagedReleaseOutranksTheInstalledCheck) {
    struct Case {
        const char* name;
        std::string installed;  // the stand-in's answer to the installed release, checked whole
    };
    const Case cases[] = {
        {"installed not authentic", answer("")},
        {"installed check still running", "exec sleep 30"},
    };
    UpgradeReleases upgrade;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);
        std::string pids = sandbox.outside() + "/pids";
        std::string script = "#!/bin/sh\ncase \"$*\" in\n*--accept-previous-keys*) echo $$ >>'" +
                             pids + "'; " + c.installed + " ;;\n*) " + answer(reportOf("1.1.8")) +
                             " ;;\nesac\n";
        std::string verifier = sandbox.resources() + "/velmora-release-verify";
        testsupport::writeFile(verifier, script);
        fs::permissions(verifier, fs::perms::owner_all);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(expectRefused(sandbox), messages::kWrongRelease);
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed.count(), 20);
        std::istringstream started(fs::exists(pids) ? testsupport::readFile(pids) : "");
        int count = 0;
        for (pid_t pid; started >> pid; ++count) {
            EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "still running: " << pid;
        }
        EXPECT_LE(count, 1);
    }
}

TEST(Install, VerifierOutputThatIsNotJsonIsThePlatformsError) {
    Sandbox sandbox;
    sandbox.pack(*makeRelease("1.1.7"));
    useStandInVerifier(sandbox, "not json", reportOf("1.1.7"));
    EXPECT_THROW(sandbox.install(), platform::Json::parse_error);
    EXPECT_EQ(sandbox.stagingFolders(), 0);
    EXPECT_TRUE(sandbox.lockIsFree());
}

}  // namespace
}  // namespace installtest
