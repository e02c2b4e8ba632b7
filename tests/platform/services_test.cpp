// Platform services of the install transaction whose faults would not show through it:
// the version order, moves and removals near symbolic links, the bounded read of a file, the
// lock file's permissions and the question whether another holds it, the process list's owner
// filter and the names it gives, and file stamps.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_lock.h"
#include "platform/move.h"
#include "platform/processes.h"
#include "platform/remove_tree.h"
#include "platform/utc_stamp.h"
#include "platform/version_order.h"
#include "support/support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(VersionOrder, DigitRunsCompareByValue) {
    struct Case {
        const char* left;
        const char* right;
        int order;  // -1, 0, 1
    };
    const Case cases[] = {
        {"1.1.7", "1.1.7", 0},
        {"1.1.8", "1.1.7", 1},
        {"1.1.10", "1.1.7", 1},
        {"1.2", "1.1.7", 1},
        {"0.9.12", "1.1.7", -1},
        {"1.1.6", "1.1.7", -1},
        {"1.01.7", "1.1.7", 0},
        {"1.1.7-beta", "1.1.7", 1},
        {"1.1.7", "1.1.7.0", -1},
        {"2", "10", -1},
        {"99999999999999999999.0", "99999999999999999998.9", 1},
        {"1.1a", "1.1b", -1},
        {"", "0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        std::weak_ordering order = compareVersions(c.left, c.right);
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
    }
}

TEST(Move, NeverReplacesAnything) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "from", "new");
    testsupport::writeFile(dir / "file", "old");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* occupied : {"file", "dangling"}) {
        SCOPED_TRACE(occupied);
        EXPECT_THROW(moveWithoutReplacing(dir / "from", dir / occupied), std::system_error);
    }
    EXPECT_EQ(testsupport::readFile(dir / "file"), "old");
    moveWithoutReplacing(dir / "from", dir / "to");
    EXPECT_EQ(testsupport::readFile(dir / "to"), "new");
}

TEST(RemoveTree, RemovesLinksNotWhatTheyPointTo) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "outside/kept", "kept");
    testsupport::writeFile(dir / "tree/a/b/file", "x");
    fs::create_directory_symlink(dir / "outside", dir / "tree/a/folder-link");
    fs::create_symlink(dir / "outside/kept", dir / "tree/file-link");
    removeTree(dir / "tree");
    EXPECT_FALSE(fs::exists(dir / "tree"));
    EXPECT_EQ(testsupport::readFile(dir / "outside/kept"), "kept");

    fs::create_directory_symlink(dir / "outside", dir / "top-link");
    removeTree(dir / "top-link");
    EXPECT_TRUE(fs::exists(dir / "outside/kept"));
    EXPECT_THROW(removeTree(dir / "missing"), std::system_error);
}

// The removal runs in a child left with two descriptors besides the standard three: one
// held per level runs out at the third level of the chain. The empty folder that cannot be
// searched is removed without being entered. In the sanitized build the sanitizers' runtime
// needs descriptors of its own (UndefinedBehaviorSanitizer checks a dynamic type through a
// pipe), so it is left four more there.
TEST(RemoveTree, RemovesAChainDeeperThanTheDescriptorLimit) {
    testsupport::TempDir dir;
    std::string tree = dir / "tree";
    fs::create_directory(tree);
    testsupport::makeFolderChain(tree, 300, "file");
    fs::create_directory(tree + "/d/d/unsearchable");
    fs::permissions(tree + "/d/d/unsearchable", fs::perms::owner_read);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close_range(3, ~0U, 0);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = testsupport::kAddressSanitizer ? 9 : 5;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
        try {
            removeTree(tree);
        } catch (const std::system_error&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
}

// A file's bounded read takes a regular file within its bound, and refuses anything else at
// once: a FIFO without a writer would stall a read that waited for one.
TEST(BoundedRead, TakesRegularFilesWithinTheirBoundOnly) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "file", "12345");
    fs::create_symlink(dir / "file", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const struct {
        const char* name;
        std::string path;
        std::size_t limit;
        bool followLink;
        int error;  // 0: the file's text is read
    } cases[] = {
        {"a file within its bound", dir / "file", 5, false, 0},
        {"a file past its bound", dir / "file", 4, false, EFBIG},
        {"a link", dir / "link", 5, false, ELOOP},
        {"a link followed on request", dir / "link", 5, true, 0},
        {"a FIFO without a writer", dir / "fifo", 5, false, EINVAL},
        {"a folder", dir / "folder", 5, false, EINVAL},
        {"a device", "/dev/zero", 5, false, EINVAL},
        {"nothing", dir / "missing", 5, false, ENOENT},
    };
    ::alarm(30);  // a read that waits on the FIFO ends the test instead of hanging it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(readFileUpTo(c.path, c.limit, {.followLink = c.followLink}), "12345");
            EXPECT_EQ(c.error, 0);
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), c.error) << error.what();
            EXPECT_TRUE(std::string(error.what()).starts_with(c.path)) << error.what();
        }
    }
    ::alarm(0);
}

// Under umask 0222 a new lock file is still exactly 0600, and one left 0400 by an earlier run
// of the same user is set back, so that it opens read-write again. Run as an unprivileged
// user, for whom permissions count.
TEST(LockFile, IsExactly0600WhateverTheUmask) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "left.lock", "");
    fs::permissions(dir / "left.lock", fs::perms::owner_read);
    for (const std::string& path : {dir.path(), dir / "left.lock"}) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        ::umask(0222);
        int failed = 0;
        for (const char* name : {"made.lock", "left.lock"}) {
            Descriptor file = openLockFile(dir / name);
            struct stat attributes {};
            ++failed;
            if (!file || ::fstat(file.get(), &attributes) != 0) ::_exit(failed);
            if ((attributes.st_mode & 07777) != 0600) ::_exit(failed);
            if (tryLockExclusive(file) != LockAttempt::acquired) ::_exit(failed);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a new lock file, 2: the one left 0400";
}

// Asking whether another holds the lock takes it only for the asking, and makes no lock file.
TEST(LockFile, IsAskedAboutWithoutBeingKeptOrMade) {
    testsupport::TempDir dir;
    const std::string path = dir / "install.lock";
    EXPECT_FALSE(lockHeldElsewhere(path));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    Descriptor holder = openLockFile(path);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(lockHeldElsewhere(path));
    ASSERT_EQ(tryLockExclusive(holder), LockAttempt::acquired);  // released after the asking
    EXPECT_TRUE(lockHeldElsewhere(path));
    unlockAndClose(holder);
    EXPECT_FALSE(lockHeldElsewhere(path));
}

std::string executableOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// The process id of `command` started, or 0.
pid_t start(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// `sleep` started as the test's user and as another, from a path that names the program.
TEST(Processes, OnlyTheCurrentUsersAreListed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    testsupport::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    std::string mine = dir / "Mine App/sleep", theirs = dir / "Their App/sleep";
    for (const std::string& copy : {mine, theirs}) {
        fs::create_directories(fs::path(copy).parent_path());
        fs::copy_file("/bin/sleep", copy);
    }
    std::vector<std::vector<std::string>> commands = {
        {mine, "30"},
        testsupport::asUnprivileged(fs::path(theirs).parent_path(), {{theirs, "30"}}).argv};
    std::vector<pid_t> started;
    for (auto& command : commands) {
        started.push_back(start(command));
        ASSERT_GT(started.back(), 0);
    }
    // Until setpriv has changed user and started the program, it would be listed as ours.
    for (int wait = 0; wait < 100 && executableOf(started[1]) != theirs; ++wait) {
        ::usleep(50'000);
    }
    EXPECT_EQ(executableOf(started[1]), theirs);
    bool sawMine = false, sawTheirs = false;
    for (const RunningProcess& process : currentUserProcesses()) {
        if (process.pid == started[0]) {
            sawMine = true;
            EXPECT_EQ(process.executable, mine);
            EXPECT_EQ(process.name, "sleep");
        }
        sawTheirs = sawTheirs || process.executable == theirs || process.pid == started[1];
    }
    for (pid_t pid : started) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(sawMine);
    EXPECT_FALSE(sawTheirs);
}

// `sleep` started from inside an application bundle goes by the bundle's identifier; the
// listing process itself is never listed.
TEST(Processes, AreNamedByTheirBundleAndLeaveThisProcessOut) {
    testsupport::TempDir dir;
    std::string bundle = dir / "Sleeper.app";
    testsupport::writeFile(bundle + "/Contents/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                           "<dict><key>CFBundleIdentifier</key><string>com.example.sleeper"
                           "</string></dict></plist>\n");
    fs::create_directories(bundle + "/Contents/MacOS");
    fs::copy_file("/bin/sleep", bundle + "/Contents/MacOS/sleep");
    pid_t sleeper = start({bundle + "/Contents/MacOS/sleep", "30"});
    ASSERT_GT(sleeper, 0);
    std::vector<RunningProcess> listed = currentUserProcesses();
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    auto find = [&](pid_t pid) {
        return std::find_if(listed.begin(), listed.end(),
                            [pid](const RunningProcess& process) { return process.pid == pid; });
    };
    ASSERT_NE(find(sleeper), listed.end());
    EXPECT_EQ(find(sleeper)->identifier, "com.example.sleeper");
    EXPECT_EQ(find(::getpid()), listed.end());
}

TEST(UtcStamp, NamesAFileWithoutColons) {
    EXPECT_EQ(utcFileStamp(0), "1970-01-01T00-00-00Z");
    EXPECT_EQ(utcFileStamp(1740816930), "2025-03-01T08-15-30Z");
}

}  // namespace
}  // namespace platform
