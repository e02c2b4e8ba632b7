// The real helper binary, installed in a temporary home folder.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/helper_fixture.h"
#include "support/installed_release.h"

namespace helpertest {
namespace {

namespace fs = std::filesystem;

class FrameTest : public testing::Test {
  protected:
    // Every answer is one line, with nothing on standard error and exit status 0.
    std::string answer(const std::string& request, const std::string& helper = "") {
        testsupport::Outcome outcome = release_.ask(request, helper);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 1);
        return outcome.out;
    }

    std::string lockFile() const {
        return release_.home() +
               "/Library/Application Support/Velmora Panel/helper-com.velmora.panel.helper.lock";
    }

    InstalledRelease release_;
};

TEST_F(FrameTest, AnswersWithTheVerifiedManifest) {
    std::string envelope = release_.envelope();
    EXPECT_EQ(answer(verifyRequest(envelope)), release_.successLine());
    EXPECT_EQ(answer(verifyRequest(envelope, release_.extension())), release_.successLine());
}

TEST_F(FrameTest, TakesARelativeRootDirFromTheWorkingFolder) {
    std::string request = verifyRequest(release_.envelope(), "VelmoraPanel");
    testsupport::Outcome outcome = testsupport::run(
        {{release_.helperPath()}, request, {{"HOME", release_.home()}}, release_.extensions()});
    EXPECT_EQ(outcome.out, release_.successLine());
}

// The installation is proven against its own envelope first; a request naming it as root_dir
// with an earlier envelope of other contents still has every file compared with that one.
TEST_F(FrameTest, ChecksTheInstallationAgainstAnotherEnvelopeNamingIt) {
    testsupport::writeFile(release_.extension() + "/data/notes", "first");
    release_.release();
    std::string earlier = release_.envelope();
    testsupport::writeFile(release_.extension() + "/data/notes", "later");
    release_.release();
    EXPECT_EQ(answer(verifyRequest(earlier, release_.extension())),
              failureLine("RELEASE", "Release file changed"));
    EXPECT_EQ(answer(verifyRequest(release_.envelope(), release_.extension())),
              release_.successLine());
}

TEST_F(FrameTest, AnswersEachKindOfFailureWithItsCode) {
    std::string tampered = release_.envelope();
    tampered.replace(tampered.find("1.1.7"), 5, "1.1.8");
    fs::create_directories(release_.dir() / "partial");
    struct {
        std::string request;
        std::string line;
    } cases[] = {
        {"", failureLine("FORMAT", "Missing JSON value")},
        {"{\"command\":\"verifyRelease\",\"command\":1}",
         failureLine("FORMAT", "Duplicate JSON field")},
        {"{\"command\":\"verifyrelease\"}", failureLine("COMMAND", "Unknown helper command")},
        {verifyRequest(tampered), failureLine("RELEASE", "Release signature invalid")},
        {"{\"command\":tru}", kInternalLine},
        {verifyRequest(release_.envelope(), release_.dir() / "partial"), kInternalLine},
    };
    for (const auto& test : cases) EXPECT_EQ(answer(test.request), test.line) << test.request;
}

TEST_F(FrameTest, ReadsTwoMebibytesAndRefusesOneByteMore) {
    std::string request = verifyRequest(release_.envelope());
    request.resize(2097152, ' ');
    EXPECT_EQ(answer(request), release_.successLine());
    EXPECT_EQ(answer(request + " "), failureLine("FORMAT", "JSON too large"));
}

// Parsing comes first: a helper that runs from no installation still tells a malformed
// request apart.
TEST_F(FrameTest, ParsesTheRequestBeforeCheckingTheInstallation) {
    std::string request = verifyRequest(release_.envelope());
    EXPECT_EQ(answer("[1]", VELMORA_HELPER), failureLine("FORMAT", "Expected JSON object"));
    EXPECT_EQ(answer(request, VELMORA_HELPER),
              failureLine("RELEASE", "Helper must run from signed extension"));
}

// Every folder the helper creates is the user's alone, and so is the lock file; folders
// that exist keep their permissions.
TEST_F(FrameTest, CreatesItsFoldersAndLockFileForTheUserAlone) {
    std::string home = release_.dir() / "new-home";
    testsupport::run({{release_.helperPath()}, "{}", {{"HOME", home}}});
    std::string folder = home;
    for (const char* piece : {"", "/Library", "/Application Support", "/Velmora Panel"}) {
        folder += piece;
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    }
    EXPECT_EQ(fs::status(folder + "/helper-com.velmora.panel.helper.lock").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    const fs::perms existing = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    fs::permissions(release_.home() + "/Library", existing);
    answer("{}");
    EXPECT_EQ(fs::status(release_.home() + "/Library").permissions(), existing);
}

TEST_F(FrameTest, AnswersInternalWhenTheSupportFolderCannotBeCreated) {
    testsupport::writeFile(release_.home() + "/Library/Application Support/Velmora Panel", "");
    EXPECT_EQ(answer(verifyRequest(release_.envelope())), kInternalLine);
}

TEST_F(FrameTest, AnswersLockWhenTheLockFileIsASymbolicLink) {
    answer("{}");
    fs::remove(lockFile());
    fs::create_symlink(release_.dir() / "elsewhere", lockFile());
    EXPECT_EQ(answer(verifyRequest(release_.envelope())),
              failureLine("LOCK", "The helper lock file cannot be opened."));
    EXPECT_FALSE(fs::exists(release_.dir() / "elsewhere"));
}

TEST_F(FrameTest, AnswersBusyAfterFiveSecondsWhileAnotherRunHoldsTheLock) {
    answer("{}");
    int held = ::open(lockFile().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    auto start = std::chrono::steady_clock::now();
    std::string line = answer(verifyRequest(release_.envelope()));
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(line, failureLine("BUSY", "An earlier request is still running; try again later."));
    EXPECT_GE(waited.count(), 5.0);
    EXPECT_LT(waited.count(), 8.0);
    ::close(held);
    EXPECT_EQ(answer(verifyRequest(release_.envelope())), release_.successLine());
}

// Waits, at most ten seconds, until the file `watch` watches is opened; false when it was not.
bool awaitOpening(int watch) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return false;
    alignas(inotify_event) char events[4096];
    return ::read(watch, events, sizeof events) > 0;
}

// While the helper waits for the lock its executable is removed: the path the system reports
// for it then names no file. The helper opens the lock file before it waits for the lock.
TEST_F(FrameTest, AnswersExecutableIdentityUnavailableWhenItsFileIsGone) {
    answer("{}");
    int held = ::open(lockFile().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, lockFile().c_str(), IN_OPEN), 0);
    std::string line;
    std::thread asking([&] { line = answer(verifyRequest(release_.envelope())); });
    EXPECT_TRUE(awaitOpening(watch)) << "the helper never opened its lock file";
    ::close(watch);
    fs::remove(release_.helperPath());
    ::close(held);
    asking.join();
    EXPECT_EQ(line, failureLine("RELEASE", "Executable identity unavailable"));
}

// The panel closed its end of standard output before the answer: the write fails, and the
// helper still ends with status 0 rather than being killed by SIGPIPE.
TEST_F(FrameTest, ExitsWithStatusZeroWhenNobodyReadsTheAnswer) {
    testsupport::Invocation call = release_.call("{}");
    call.output = testsupport::StandardOutput::kReaderGone;
    EXPECT_EQ(testsupport::run(call).status, 0);
}

// A message that cannot be written as JSON (a file name that is not UTF-8) still gives a
// line.
TEST_F(FrameTest, WritesTheShortFailureLineWhenTheFailureCannotBeWritten) {
    testsupport::writeFile(release_.extension() + "/\xFF", "x");
    EXPECT_EQ(answer(verifyRequest(release_.envelope())), "{\"ok\":false}\n");
}

}  // namespace
}  // namespace helpertest
