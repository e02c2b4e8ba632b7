// velmora-installer --unattended, end to end: the real program in the bundle the build made,
// on sandbox home folders, with no display at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "sandbox_home.h"
#include "support/support.h"

namespace {

using testsupport::kBundle;
using testsupport::kProgram;
using testsupport::SandboxHome;

const std::string kProgress =
    "Đang kiểm tra bộ cài…\n"
    "Đang chuẩn bị Velmora Panel…\n"
    "Đang sao lưu bản cũ và cài bản mới…\n";
const std::string kSuccess =
    "Cài đặt thành công.\n"
    "Đã cài Velmora Panel\n"
    "Mở Photoshop → Window → Extensions (Legacy) → Velmora Panel.\n";
const std::string kBackup = "Bản cũ đã được sao lưu an toàn.\n";
const std::string kTampered = "Bộ cài thiếu tệp hoặc đã bị thay đổi. Hãy tải lại từ Velmora.";

TEST(Unattended, InstallsThenUpgradesWithABackup) {
    SandboxHome home;
    testsupport::Outcome first = home.install();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, kProgress + kSuccess);
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(home.extensions() + "/VelmoraPanel"));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.extensions() + "/VelmoraPanel.release.json"));

    testsupport::Outcome second = home.install();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, kProgress + kSuccess + kBackup);
}

// Names of the staging folders left in `folder`.
std::vector<std::string> stagingFolders(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename();
        if (name.rfind(".velmora-install-", 0) == 0) found.push_back(name);
    }
    return found;
}

// Where the program lies and where its lines go do not change the installation: it runs to
// its end, with nothing left behind and nothing written into its lock file.
TEST(Unattended, InstallsWhereverItLiesAndWhereverItsOutputGoes) {
    using testsupport::StandardOutput;
    struct Case {
        const char* name;
        std::string folder;  // the bundle is copied into this folder; empty: the built bundle
        StandardOutput output;
    };
    const Case cases[] = {
        {"a copy in a folder named Photoshop plugins", "Photoshop plugins",
         StandardOutput::kCaptured},
        {"standard output without a reader", "", StandardOutput::kReaderGone},
        {"standard output closed", "", StandardOutput::kClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir copies;
        std::string bundle = kBundle;
        if (!c.folder.empty()) {
            bundle = copies / (c.folder + "/Velmora Installer.app");
            std::filesystem::create_directories(bundle);
            std::filesystem::copy(kBundle, bundle, std::filesystem::copy_options::recursive);
        }
        SandboxHome home;
        testsupport::Outcome outcome = home.install(bundle, c.output);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        if (c.output == StandardOutput::kCaptured) {
            EXPECT_EQ(outcome.out, kProgress + kSuccess);
        }
        EXPECT_TRUE(std::filesystem::is_directory(home.extensions() + "/VelmoraPanel"));
        EXPECT_EQ(stagingFolders(home.extensions()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::readFile(home.lockFile()), "");
    }
}

// Runs one after the other by an unprivileged user (for root no permission is ever missing)
// under umask 0222: the lock file the first one makes must not shut the next ones out.
TEST(Unattended, AnUnusualUmaskShutsNoLaterRunOut) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    SandboxHome home;
    const testsupport::ReachableCopy bundle(kBundle);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        testsupport::Invocation call = home.invocation(bundle.path());
        call.argv = {"/bin/sh", "-c", "umask 0222 && exec \"$0\" --unattended", call.argv[0]};
        testsupport::Outcome outcome =
            testsupport::run(testsupport::asUnprivileged(home.path(), call));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
    }
    EXPECT_EQ(std::filesystem::status(home.lockFile()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(stagingFolders(home.extensions()), std::vector<std::string>{});
}

TEST(Unattended, RefusesWithoutPhotoshop2026) {
    SandboxHome home(false);
    testsupport::Outcome outcome = home.install();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "Chưa tìm thấy Photoshop 2026 (27.x). Cài Photoshop phù hợp rồi chạy lại lệnh "
              "này, hoặc liên hệ Velmora.\n");
    EXPECT_FALSE(std::filesystem::exists(home.extensions()));
}

// A Photoshop of the user's, running while the command starts. Both run as a user of their
// own (uid 65533, which no other test uses): the process list holds only the current user's
// processes, so the installs other tests run meanwhile do not see this Photoshop.
TEST(Unattended, RefusesWhilePhotoshopRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    SandboxHome home;
    std::string photoshop = home.path() +
                            "/Applications/Adobe Photoshop 2026/Adobe Photoshop 2026.app/Contents/"
                            "MacOS/Adobe Photoshop 2026";
    std::filesystem::copy_file("/bin/sleep", photoshop);
    photoshop = std::filesystem::canonical(photoshop);

    const testsupport::ReachableCopy bundle(kBundle);
    testsupport::Invocation call = home.invocation(bundle.path());
    // Photoshop in the background; the command once its process runs Photoshop's program.
    call.argv = {"/bin/sh",
                 "-c",
                 "\"$1\" 60 & running=$!\n"
                 "tries=0\n"
                 "until [ \"$(readlink /proc/$running/exe)\" = \"$1\" ] || [ $tries = 500 ]; do\n"
                 "    tries=$((tries + 1)); sleep 0.01\n"
                 "done\n"
                 "\"$2\" --unattended; status=$?\n"
                 "kill $running; exit $status",
                 "photoshop-running",
                 photoshop,
                 call.argv[0]};
    testsupport::Outcome outcome =
        testsupport::run(testsupport::asUnprivileged(home.path(), call, 65533));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "Photoshop đang mở. Hãy lưu ảnh, thoát Photoshop rồi chạy lại lệnh này.\n");
    EXPECT_FALSE(std::filesystem::exists(home.extensions()));
}

// The system's description in a failure reaches the terminal as UTF-8 in the user's
// language, whatever character set the user's locale has: here a bundle that lost its
// payload, in Vietnamese locales given by LC_ALL or by LANG, in TCVN 5712 or in UTF-8, after
// the message that says to download the installer again.
TEST(Unattended, SystemDescriptionsAreUtf8InEveryLocale) {
    const testsupport::CompiledLocales locales(
        {{"vi_VN.TCVN", "vi_VN", "TCVN5712-1"}, {"vi_VN.UTF-8", "vi_VN", "UTF-8"}});
    testsupport::TempDir copies;
    std::string copy = copies / "Velmora Installer.app";
    std::filesystem::copy(kBundle, copy, std::filesystem::copy_options::recursive);
    std::string payload = copy + "/Contents/Resources/payload.zip";
    std::filesystem::remove(payload);

    struct Case {
        const char* all;   // LC_ALL; empty: not set
        const char* lang;  // LANG; empty: not set
        std::string description;
    };
    const std::string vietnamese = "Không có tập tin hoặc thư mục như vậy";
    const Case cases[] = {
        {"vi_VN.TCVN", "", vietnamese},
        {"", "vi_VN.TCVN", vietnamese},
        {"vi_VN.UTF-8", "", vietnamese},
        {"", "", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + c.all + " LANG=" + c.lang);
        SandboxHome home;
        testsupport::Invocation call = home.invocation(copy);
        call.env.insert({{"LOCPATH", locales.path()},
                         {"LC_ALL", c.all},
                         {"LANG", c.lang},
                         {"LC_CTYPE", ""},
                         {"LC_MESSAGES", ""},
                         {"LANGUAGE", ""}});
        testsupport::Outcome outcome = testsupport::run(call);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "Đang kiểm tra bộ cài…\n");
        EXPECT_EQ(outcome.err, kTampered + " Chi tiết: " + payload + ": " + c.description + "\n");
    }
}

// A copy of the bundle elsewhere uses its own resources: one damaged in any of these ways is
// refused with the message that says to download the installer again, before anything is
// unpacked; the system's description of a file that cannot be opened as one follows it.
TEST(Unattended, ADamagedBundleIsRefusedAsTampered) {
    struct Case {
        const char* name;
        const char* file;  // in the bundle
        std::function<void(const std::string& file)> damage;
        const char* detail;  // after the file's path; none: the message alone
    };
    const Case cases[] = {
        {"a payload one byte longer", "Contents/Resources/payload.zip",
         [](const std::string& file) {
             testsupport::writeFile(file, testsupport::readFile(file) + "x");
         },
         nullptr},
        {"the unpacker missing", "Contents/Helpers/ditto",
         [](const std::string& file) { std::filesystem::remove(file); },
         ": No such file or directory"},
        {"the verifier missing", "Contents/Resources/velmora-release-verify",
         [](const std::string& file) { std::filesystem::remove(file); },
         ": No such file or directory"},
        {"the payload a folder", "Contents/Resources/payload.zip",
         [](const std::string& file) {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         ": not a regular file: Invalid argument"},
        {"the payload a link to the bundle's own payload", "Contents/Resources/payload.zip",
         [](const std::string& file) {
             std::filesystem::rename(file, file + ".real");
             std::filesystem::create_symlink("payload.zip.real", file);
         },
         ": Too many levels of symbolic links"},
        {"the payload a FIFO", "Contents/Resources/payload.zip",
         [](const std::string& file) {
             std::filesystem::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         ": not a regular file: Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir copies;
        std::string copy = copies / "Velmora Installer.app";
        std::filesystem::copy(kBundle, copy, std::filesystem::copy_options::recursive);
        std::string file = copy + "/" + c.file;
        c.damage(file);

        SandboxHome home;
        testsupport::Outcome outcome = home.install(copy);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "Đang kiểm tra bộ cài…\n");
        std::string detail = c.detail ? " Chi tiết: " + file + c.detail : "";
        EXPECT_EQ(outcome.err, kTampered + detail + "\n");
        EXPECT_FALSE(std::filesystem::exists(home.extensions() + "/VelmoraPanel"));
    }
}

// A copy of the bundle installs, and then reports the installation it made, with the build and
// source folders out of reach: in a mount namespace of its own each is hidden under an empty
// tmpfs, so that every program the installer runs must come from the copy.
TEST(Unattended, ACopiedBundleNeedsNothingOfTheBuild) {
    if (testsupport::run({{"/usr/bin/unshare", "-m", "true"}}).status != 0) {
        GTEST_SKIP() << "unshare -m is not permitted here";
    }
    testsupport::TempDir copies;
    std::string copy = copies / "Velmora Installer.app";
    std::filesystem::copy(kBundle, copy, std::filesystem::copy_options::recursive);

    SandboxHome home;
    for (const char* argument : {"--unattended", "--status"}) {
        SCOPED_TRACE(argument);
        testsupport::Invocation call = home.invocation(copy);
        call.argv = {"/usr/bin/unshare",
                     "-m",
                     "/bin/sh",
                     "-c",
                     "mount -t tmpfs none \"$1\" && mount -t tmpfs none \"$2\" && shift 2 && "
                     "exec \"$@\"",
                     "hide-the-build",
                     VELMORA_BUILD_DIR,
                     VELMORA_SOURCE_DIR,
                     copy + "/" + kProgram,
                     argument};
        testsupport::Outcome outcome = testsupport::run(call);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        if (std::string(argument) == "--unattended") {
            EXPECT_EQ(outcome.out, kProgress + kSuccess);
        } else {
            EXPECT_NE(outcome.out.find("\nBản đã cài: 1.1.7 (kênh assisted); xác minh lại: đạt.\n"),
                      std::string::npos)
                << outcome.out;
        }
    }
}

// No path of the build or source folder is compiled into the program: it runs nothing, and
// reads nothing, from where it was built.
TEST(Unattended, TheProgramNamesNoFolderOfItsBuild) {
#if VELMORA_SANITIZED
    GTEST_SKIP() << "the sanitizers record source file names for their reports";
#endif
    std::string program = testsupport::readFile(kBundle + "/" + kProgram);
    for (const std::string folder : {VELMORA_BUILD_DIR, VELMORA_SOURCE_DIR}) {
        EXPECT_EQ(program.find(folder), std::string::npos) << folder;
    }
}

// Without its Resources folder the program reports that in a sentence of its own.
TEST(Unattended, ABundleWithoutResourcesIsRefused) {
    testsupport::TempDir copies;
    std::string copy = copies / "Velmora Installer.app";
    std::filesystem::create_directories(copy + "/Contents/MacOS");
    std::filesystem::copy_file(kBundle + "/" + kProgram, copy + "/" + kProgram);

    SandboxHome home;
    testsupport::Outcome outcome = home.install(copy);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "Không tìm thấy tài nguyên của bộ cài. Hãy tải lại bộ cài từ Velmora.\n");
}

}  // namespace
