// Standard descriptors that a program is started without: each is taken by /dev/null before
// the program opens anything, so that no file it opens becomes its standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "support/helper_fixture.h"
#include "support/installed_release.h"
#include "support/release_fixture.h"
#include "support/support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string target(int fd) {
    std::error_code error;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
}

// In a child process: closes `closed`, reserves the standard descriptors and opens a file.
// Exit status 0 when every closed descriptor is /dev/null and the file got none of them.
int closeReserveAndOpen(const std::vector<int>& closed, const std::string& file) {
    pid_t child = ::fork();
    if (child == 0) {
        for (int fd : closed) ::close(fd);
        reserveStandardDescriptors();
        int opened = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        bool ok = opened > STDERR_FILENO;
        for (int fd : closed) ok = ok && target(fd) == "/dev/null";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StandardDescriptors, ClosedOnesAreTakenByDevNull) {
    const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    testsupport::TempDir dir;
    for (const std::vector<int>& closed : cases) {
        SCOPED_TRACE(testing::PrintToString(closed));
        EXPECT_EQ(closeReserveAndOpen(closed, dir / "file"), 0);
    }
}

// Each program of ours with its standard output closed. Unreserved, descriptor 1 went to the
// first file the program opened: the helper's answer into its lock file, and the report of
// the verifier and the release tool nowhere, failing a command that had succeeded. Reserved,
// the output is discarded and the exit status tells the outcome. (The installer's case is in
// tests/installer_app/unattended_test.cpp; ditto and codesign share the release tool's
// runner.)
TEST(StandardDescriptors, ProgramsWithStandardOutputClosed) {
    releasetest::Release release;
    helpertest::InstalledRelease installed;
    struct Case {
        const char* name;
        testsupport::Invocation call;
        std::string untouched;  // a folder whose files must stay empty; none when empty
    };
    const Case cases[] = {
        {"velmora-helper", installed.call(helpertest::verifyRequest(installed.envelope())),
         installed.home() + "/Library/Application Support/Velmora Panel"},
        {"velmora-release-verify", release.verifyCall()},
        {"velmora-release inspect", {{VELMORA_RELEASE_TOOL, "inspect", release.envelopePath()}}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.call.output = testsupport::StandardOutput::kClosed;
        testsupport::Outcome outcome = testsupport::run(c.call);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        if (c.untouched.empty()) continue;
        for (const auto& entry : fs::recursive_directory_iterator(c.untouched)) {
            EXPECT_EQ(testsupport::readFile(entry.path()), "") << entry.path();
        }
    }
}

}  // namespace
}  // namespace platform
