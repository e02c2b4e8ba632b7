// velmora-release check-archive on archives of the installer bundle the build made: the archive
// as the build makes it passes, with the release identity and its digest; doctored ones fail
// with their one line. Every run leaves its temporary folder empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "installer/bundle/shipped_build.h"
#include "platform/sha256.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testing::StartsWith;
using testsupport::Outcome;
using testsupport::TempDir;

const std::string kTampered = "Bộ cài thiếu tệp hoặc đã bị thay đổi. Hãy tải lại từ Velmora.";

// A copy of the build's bundle, doctored, archived under a name, and checked.
class PublishedArchive {
  public:
    // Each object works on its own copy, so a test may change or delete resources without touching
    // the build's bundle or another case's.
    PublishedArchive() {
        fs::copy(VELMORA_INSTALLER_BUNDLE, bundle(), fs::copy_options::recursive);
    }

    std::string bundle() const { return dir_ / "Velmora Installer.app"; }
    std::string resource(const std::string& name) const {
        return bundle() + "/Contents/Resources/" + name;
    }
    std::string path(const std::string& name) const { return dir_ / ("out/" + name); }

    // Archives the bundle, as the build does, as `name`.
    std::string archive(const std::string& name) const {
        fs::create_directories(dir_ / "out");
        Outcome made = testsupport::run(
            {{VELMORA_RELEASE_TOOL, "archive", "--folder", bundle(), "--out", path(name)}});
        // A non-fatal check: the path is returned even when archiving failed, and the tool's own
        // message is in the test log.
        EXPECT_EQ(made.status, 0) << made.err;
        return path(name);
    }

    // check-archive with a temporary folder of its own, which must be left empty.
    Outcome check(const std::string& archive) const {
        // TMPDIR points the tool at this folder alone, so whatever is found in it afterwards was
        // left by this run. The check has to come before the return, because the destructor
        // removes the folder with its contents.
        TempDir scratch;
        Outcome outcome =
            testsupport::run({.argv = {VELMORA_RELEASE_TOOL, "check-archive", archive},
                              .env = {{"TMPDIR", scratch.path()}}});
        EXPECT_TRUE(fs::is_empty(scratch.path())) << "left in the temporary folder";
        return outcome;
    }

  private:
    TempDir dir_;
};

// The name the tool demands for this release: a release version of 1.2.3 would give "Velmora
// Installer-1.2.3.zip".
const std::string kName = "Velmora Installer-" + installer::shippedBuild().releaseVersion + ".zip";

TEST(CheckArchive, TheArchiveTheBuildMakesPassesWithItsIdentityAndDigest) {
    PublishedArchive published;
    std::string archive = published.archive(kName);
    const installer::InstallerBuild& build = installer::shippedBuild();

    Outcome outcome = published.check(archive);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // The digest is computed here from the archive's bytes, independently of the tool, and then
    // compared with the one it prints. An empty team is expected as the word "none".
    std::string digest = platform::hexLower(platform::sha256(testsupport::readFile(archive)));
    EXPECT_EQ(outcome.out, kName + ": the bundle's installer proves its payload\nversion " +
                               build.releaseVersion + ", channel " + build.channel + ", team " +
                               (build.team.empty() ? "none" : build.team) + ", helper " +
                               build.helperVersion + " (interface " +
                               std::to_string(build.helperAbi) + ")\nSHA-256 (" + kName +
                               ") = " + digest + "\n");
}

// Flipping the lowest bit always changes the byte (0x61 becomes 0x60) and keeps the file's length,
// so only its contents can give the change away. The file must not be empty.
void flipLastByte(const std::string& path) {
    std::string bytes = testsupport::readFile(path);
    bytes.back() ^= 1;
    testsupport::writeFile(path, bytes);
}

// `make` runs first and yields the archive's path; `reason` is then matched against the error text
// with its prefix and final newline removed. A plain string demands the whole text, while
// StartsWith leaves the details after it open.
struct Doctored {
    const char* name;
    // Doctors the copied bundle and returns the archive to check.
    std::function<std::string(const PublishedArchive&)> make;
    testing::Matcher<std::string> reason;  // the line after "velmora-release: ARCHIVE: "
};

TEST(CheckArchive, ADoctoredArchiveFailsWithItsLine) {
    const std::string refuses = "the bundle's installer refuses its payload: ";
    const Doctored cases[] = {
        {"a payload byte changed",
         [](const PublishedArchive& p) {
             flipLastByte(p.resource("payload.zip"));
             return p.archive(kName);
         },
         refuses + kTampered},
        {"the verifier changed",
         [](const PublishedArchive& p) {
             flipLastByte(p.resource("velmora-release-verify"));
             return p.archive(kName);
         },
         refuses + kTampered},
        {"a bundle without its payload",
         [](const PublishedArchive& p) {
             fs::remove(p.resource("payload.zip"));
             return p.archive(kName);
         },
         StartsWith(refuses + kTampered + " Chi tiết: ")},
        {"the payload alone under the archive's name",
         [](const PublishedArchive& p) {
             // This case skips archive(), which otherwise creates the "out" folder, and copy_file
             // does not create missing parents.
             fs::create_directories(fs::path(p.path(kName)).parent_path());
             fs::copy_file(p.resource("payload.zip"), p.path(kName));
             return p.path(kName);
         },
         "not an installer archive: it must hold the one folder \"Velmora Installer.app\" with "
         "its program Contents/MacOS/velmora-installer"},
        {"published under another version's name",
         [](const PublishedArchive& p) { return p.archive("Velmora Installer-0.0.1.zip"); },
         "the archive of release " + installer::shippedBuild().releaseVersion +
             " is published as \"" + kName + "\""},
    };
    for (const Doctored& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one case's damage does not carry over into the next.
        PublishedArchive published;
        std::string archive = c.make(published);
        Outcome outcome = published.check(archive);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        const std::string start = "velmora-release: " + archive + ": ";
        // Fatal on purpose: the substr below needs the text to be at least as long as the prefix,
        // and to end in a newline.
        ASSERT_THAT(outcome.err, StartsWith(start));
        ASSERT_EQ(outcome.err.back(), '\n');
        // Takes what lies between the prefix and the last character: with a 40-character prefix
        // and 100 characters in all, the 59 from offset 40.
        EXPECT_THAT(outcome.err.substr(start.size(), outcome.err.size() - start.size() - 1),
                    c.reason);
    }
}

}  // namespace
