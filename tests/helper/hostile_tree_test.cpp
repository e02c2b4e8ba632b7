// The real helper binary on installations and release folders built the way an attacker
// would build them: deep trees under a small descriptor limit, folders it cannot list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/helper_fixture.h"
#include "support/installed_release.h"

namespace helpertest {
namespace {

namespace fs = std::filesystem;

// Few enough descriptors that a walk holding one per level runs out long before the bottom
// of the deep trees below.
constexpr int kOpenFileLimit = 64;

struct HostileTree {
    const char* name;
    // Plants the tree under the given folder, either the installed extension or a copy of it
    // named as `root_dir`.
    std::function<void(const std::string&)> plant;
    std::string line;  // the expected answer; empty: the installation's success line
    bool inRootDir = false;
    bool unprivileged = false;
};

std::string unexpectedAtDepth(int depth) {
    std::string path;
    for (int level = 0; level < depth; ++level) path += "d/";
    return failureLine("RELEASE", "Unexpected runtime file: " + path + "unlisted");
}

TEST(HostileTrees, AreWalkedWholeWithFewDescriptors) {
    const std::vector<HostileTree> cases = {
        {"unlisted file 300 folders down",
         [](const std::string& root) { testsupport::makeFolderChain(root, 300, "unlisted"); },
         unexpectedAtDepth(300)},
        {"unlisted file 300 folders down in root_dir",
         [](const std::string& root) { testsupport::makeFolderChain(root, 300, "unlisted"); },
         unexpectedAtDepth(300), true},
        // Too deep for any path the system resolves: the file cannot be given a real path.
        {"unlisted file 5,000 folders down",
         [](const std::string& root) { testsupport::makeFolderChain(root, 5000, "unlisted"); },
         failureLine("RELEASE", "Missing runtime file")},
        {"empty folders 10,000 deep",
         [](const std::string& root) { testsupport::makeFolderChain(root, 10000); }, ""},
        {"unlisted file in a folder that cannot be listed",
         [](const std::string& root) {
             testsupport::writeFile(root + "/sealed/unlisted", "x");
             ::chmod((root + "/sealed").c_str(), 0311);
         },
         failureLine("RELEASE", "Signed release inventory missing or unreadable"), false, true},
    };
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the helper as another user";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRelease release;
        std::string root = release.extension();
        if (c.inRootDir) {
            root = release.dir() / "copy";
            fs::copy(release.extension(), root, fs::copy_options::recursive);
        }
        std::string request = verifyRequest(release.envelope(), c.inRootDir ? root : "");
        std::string expected = c.line.empty() ? release.successLine() : c.line;
        c.plant(root);
        testsupport::Invocation call = release.call(request);
        call.openFileLimit = kOpenFileLimit;
        testsupport::Outcome outcome = testsupport::runOnOneAndEveryCpu(
            c.unprivileged ? testsupport::asUnprivileged(release.dir().path(), call) : call);
        EXPECT_EQ(outcome.out, expected);
        EXPECT_EQ(outcome.status, 0);
    }
}

}  // namespace
}  // namespace helpertest
