// Safe creation of the installer's folders: what is created, with which permissions, and
// what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "installer/engine/ensure_directory.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "support/support.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

mode_t permissions(const std::string& path) {
    struct stat attributes {};
    EXPECT_EQ(::lstat(path.c_str(), &attributes), 0) << path;
    return attributes.st_mode & 07777;
}

// Creates Adobe, CEP and extensions below an existing Application Support folder, each
// 0700 even under a umask that would take the owner's rights, and leaves the rest alone.
TEST(EnsureDirectory, CreatesTheMissingChainPrivately) {
    testsupport::TempDir dir;
    std::string support = dir / "Users/a/Library/Application Support";
    fs::create_directories(support);
    fs::permissions(support, fs::perms(0755));
    std::string target = support + "/Adobe/CEP/extensions";

    mode_t previous = ::umask(0277);
    ensureDirectory(target);
    ::umask(previous);

    for (const std::string& created : {support + "/Adobe", support + "/Adobe/CEP", target}) {
        EXPECT_EQ(permissions(created), 0700u) << created;
    }
    EXPECT_EQ(permissions(support), 0755u);
    EXPECT_EQ(std::distance(fs::directory_iterator(support), {}), 1);
    EXPECT_TRUE(fs::is_empty(target));

    ensureDirectory(target);  // all there: nothing changes
    EXPECT_TRUE(fs::is_empty(target));
    ensureDirectory("/");
}

struct Refusal {
    const char* name;
    std::function<void(const testsupport::TempDir&)> prepare;
    std::string target;  // below the temporary folder
    bool unsafe;         // the unsafe-folder failure, else the platform's error
    std::string absent;  // must not have been created
};

TEST(EnsureDirectory, RefusesWhatIsNotARealFolder) {
    const Refusal cases[] = {
        {"link to a folder in the chain",
         [](const auto& dir) {
             fs::create_directories(dir / "real-home");
             fs::create_directory_symlink(dir / "real-home", dir / "home");
         },
         "home/Library/extensions", true, "real-home/Library"},
        {"link as the target",
         [](const auto& dir) {
             fs::create_directories(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", dir / "target");
         },
         "target", true},
        {"file at the target", [](const auto& dir) { testsupport::writeFile(dir / "target", "x"); },
         "target", true},
        {"file in the chain", [](const auto& dir) { testsupport::writeFile(dir / "Library", "x"); },
         "Library/extensions", true},
        {"dangling link at a missing component",
         [](const auto& dir) { fs::create_symlink(dir / "nowhere", dir / "Library"); },
         "Library/extensions", false, "nowhere"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        c.prepare(dir);
        try {
            ensureDirectory(dir / c.target);
            ADD_FAILURE() << "accepted";
        } catch (const InstallFailure& failure) {
            EXPECT_TRUE(c.unsafe);
            EXPECT_STREQ(failure.what(), messages::kUnsafeFolder);
        } catch (const std::system_error& error) {
            EXPECT_FALSE(c.unsafe) << error.what();
        }
        if (!c.absent.empty()) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.absent)));
        }
    }
}

}  // namespace
}  // namespace installer
