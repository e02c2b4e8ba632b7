// The installed-release check of the real helper binary, which runs before any command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/codesign_fixture.h"
#include "support/helper_fixture.h"
#include "support/installed_release.h"

namespace helpertest {
namespace {

namespace fs = std::filesystem;

// Stands for the success line in the tables, because the real line comes from an InstalledRelease
// that exists only once the test runs.
const std::string kSuccess = "success";

// One damaged, or deliberately undamaged, installation. The change is applied to a fresh
// InstalledRelease just before the helper is started.
struct InstallationCase {
    std::string name;
    // May alter the extension folder, the envelope beside it, or both; unless it calls release()
    // itself, the installed envelope keeps describing the files as they were before.
    std::function<void(InstalledRelease&)> change;
    std::string helper;  // relative to the extension folder; empty: the installed helper
    std::string line;    // kSuccess or the expected failure line
};

void PrintTo(const InstallationCase& test, std::ostream* out) {
    *out << test.name;
}

class InstalledReleaseTest : public testing::TestWithParam<InstallationCase> {};

TEST_P(InstalledReleaseTest, IsCheckedBeforeTheCommand) {
    const InstallationCase& test = GetParam();
    InstalledRelease release;
    // The request and the success line are both taken while the installation is intact. The
    // command therefore carries a good envelope, and a failure line must come from the check of
    // the installation itself.
    std::string request = verifyRequest(release.envelope());
    std::string expected = test.line == kSuccess ? release.successLine() : test.line;
    test.change(release);
    std::string helper = test.helper.empty() ? "" : release.extension() + "/" + test.helper;
    testsupport::Outcome outcome = testsupport::runOnOneAndEveryCpu(release.call(request, helper));
    EXPECT_EQ(outcome.out, expected);
    // A refusal is an ordinary answer: the failure is told in the line, and the exit status is 0
    // either way.
    EXPECT_EQ(outcome.status, 0);
}

// Adds a second helper to run and leaves the installed one in place. The copy is also a file the
// envelope does not list, yet the cases expect the complaint about where the helper runs from, so
// the location is checked before the folder is searched for unexpected files.
std::function<void(InstalledRelease&)> copyHelperTo(const std::string& relative) {
    return [=](InstalledRelease& release) {
        std::string target = release.extension() + "/" + relative;
        // copy_file creates no folders, and "bin" has to be made first; for "native", which
        // exists, this does nothing.
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(release.helperPath(), target);
    };
}

// Creates the file or replaces its content without making a new release, so the envelope does not
// follow the change. The function it returns can also be called on the spot, as the helpers below
// do.
std::function<void(InstalledRelease&)> write(const std::string& relative,
                                             const std::string& content) {
    return [=](InstalledRelease& release) {
        testsupport::writeFile(release.extension() + "/" + relative, content);
    };
}

using FileChange = std::function<void(InstalledRelease&, const std::string& relative)>;

// Thirty small files behind a large one; after the release is made, the small file data/f12
// is changed by `first` and data/f14 by `second`. The first in inventory order must decide
// the answer, however the hashing of the files is shared out.
std::function<void(InstalledRelease&)> behindALargeFile(FileChange first, FileChange second) {
    return [=](InstalledRelease& release) {
        // 32 << 20 is 33,554,432 bytes, which keeps one hashing job busy while the small files are
        // dealt with. The name sorts ahead of "data/f10".
        write("data/a-large", std::string(32 << 20, 'x'))(release);
        // Starting at 10 gives two-digit numbers throughout, so f10 to f39 sort as text in the
        // same order as by number, and f12 comes before f14.
        for (int i = 10; i < 40; ++i) write("data/f" + std::to_string(i), "small file")(release);
        // Puts the new files into the inventory; otherwise they would be unexpected files and the
        // changes below would not be what is tested.
        release.release();
        // Both files are damaged before the helper starts, so it can meet the second fault first.
        // With an edited f12 and a missing f14 the answer must be "Release file changed"; with the
        // two swapped it must be the unreadable-inventory line.
        first(release, "data/f12");
        second(release, "data/f14");
    };
}

// "SMALL FILE" has the same ten bytes in length as "small file", so the size agrees with the
// inventory and only the digest can reveal the edit.
void editFile(InstalledRelease& release, const std::string& relative) {
    write(relative, "SMALL FILE")(release);
}

// Goes from 10 to 18 bytes, a change that the size alone gives away without any hashing. As the
// second fault it must still not overtake the edited file before it.
void lengthenFile(InstalledRelease& release, const std::string& relative) {
    write(relative, "small file, longer")(release);
}

void removeFile(InstalledRelease& release, const std::string& relative) {
    fs::remove(release.extension() + "/" + relative);
}

// Pads the installed envelope with trailing blanks to `size` bytes.
std::function<void(InstalledRelease&)> padEnvelope(std::size_t size) {
    return [=](InstalledRelease& release) {
        std::string envelope = release.envelope();
        // Blanks after a JSON value do not change its meaning, so only the length is tested:
        // 2,097,152 bytes are accepted and one more is refused. The size must not be below the
        // envelope's own, or resize would cut it short.
        envelope.resize(size, ' ');
        testsupport::writeFile(release.envelopePath(), envelope);
    };
}

// Replaces the envelope with text that need not be valid JSON. The EnvelopeNotUtf8 text also
// repeats a member ahead of its bad byte, yet expects the unreadable line, so the encoding fault
// takes precedence over the duplicate.
std::function<void(InstalledRelease&)> writeEnvelope(const std::string& text) {
    return [=](InstalledRelease& release) { testsupport::writeFile(release.envelopePath(), text); };
}

// The link leads to the genuine envelope, moved but unaltered, so the refusal can only be due to
// the link.
void linkEnvelope(InstalledRelease& release) {
    fs::rename(release.envelopePath(), release.dir() / "envelope.json");
    fs::create_symlink(release.dir() / "envelope.json", release.envelopePath());
}

void fifoEnvelope(InstalledRelease& release) {
    // mkfifo fails when the name is taken, so the envelope has to go first. Nothing ever writes to
    // the pipe: a plain blocking open for reading would hang, and the helper has to answer
    // nonetheless.
    fs::remove(release.envelopePath());
    // ASSERT_EQ returns from this function alone; if it fails, the failure is recorded and the
    // test body still runs the helper.
    ASSERT_EQ(::mkfifo(release.envelopePath().c_str(), 0600), 0);
}

// The panel folder reached through a link: the envelope lies beside the real folder only.
void linkExtension(InstalledRelease& release) {
    fs::create_directories(release.dir() / "real");
    fs::rename(release.extension(), release.dir() / "real/VelmoraPanel");
    fs::rename(release.envelopePath(), release.dir() / "real/VelmoraPanel.release.json");
    // Comes last because the link takes over the name that the rename has just freed. The helper
    // is then started through the link and must find the envelope next to the real folder.
    fs::create_symlink(release.dir() / "real/VelmoraPanel", release.extension());
}

// The installation's manifest signed afresh with the private key file that `key` names (asked
// for only when the case runs, as the unknown key is made on demand).
std::function<void(InstalledRelease&)> signWith(std::string (*key)()) {
    return [=](InstalledRelease& release) {
        // The manifest is that of the untouched extension, so the signing key is the one thing
        // that sets this envelope apart from the installed one.
        testsupport::writeFile(release.envelopePath(),
                               signedEnvelope(manifestOf(release.extension()), key()));
    };
}

const std::string kMustRunFromExtension =
    failureLine("RELEASE", "Helper must run from signed extension");
// Shared by several faults that the line does not tell apart: no envelope, an envelope that is not
// UTF-8 or not valid JSON, and a listed file that is gone. A duplicate member, by contrast, keeps
// its own FORMAT message.
const std::string kUnreadable =
    failureLine("RELEASE", "Signed release inventory missing or unreadable");
// For an envelope that is present but is a link, is a pipe, or is over the size limit.
const std::string kUnsafeManifest = failureLine("RELEASE", "Missing or unsafe signed manifest");
const std::string kUnknownSigner = failureLine("RELEASE", "Unknown release signer");

// An empty third value runs the installed helper; the two copied helpers name their own path. The
// two accepted variations, a linked extension folder and an envelope at the exact size limit,
// guard against checks that are too strict.
INSTANTIATE_TEST_SUITE_P(
    Installations, InstalledReleaseTest,
    testing::Values(
        InstallationCase{"Intact", [](InstalledRelease&) {}, "", kSuccess},
        InstallationCase{"ExtensionThroughLink", linkExtension, "", kSuccess},
        InstallationCase{"HelperRenamed", copyHelperTo("native/velmora-helper-2"),
                         "native/velmora-helper-2", kMustRunFromExtension},
        InstallationCase{"HelperOutsideNative", copyHelperTo("bin/velmora-helper"),
                         "bin/velmora-helper", kMustRunFromExtension},
        InstallationCase{"NoEnvelope",
                         [](InstalledRelease& release) { fs::remove(release.envelopePath()); }, "",
                         kUnreadable},
        InstallationCase{"EnvelopeLink", linkEnvelope, "", kUnsafeManifest},
        InstallationCase{"EnvelopeFifo", fifoEnvelope, "", kUnsafeManifest},
        InstallationCase{"EnvelopeOverLimit", padEnvelope(2097153), "", kUnsafeManifest},
        InstallationCase{"EnvelopeAtLimit", padEnvelope(2097152), "", kSuccess},
        InstallationCase{"EnvelopeNotUtf8", writeEnvelope("{\"a\":1,\"a\":\"\xFF\"}"), "",
                         kUnreadable},
        InstallationCase{"EnvelopeSyntax", writeEnvelope("{\"a\":tru}"), "", kUnreadable},
        InstallationCase{"EnvelopeDuplicate", writeEnvelope("{\"a\":1,\"a\":2}"), "",
                         failureLine("FORMAT", "Duplicate JSON field")},
        // The helper trusts the current release key alone: a retired key is as unknown to it
        // as any other.
        InstallationCase{"SignedWithPreviousKey", signWith(releasetest::Release::previousKey), "",
                         kUnknownSigner},
        InstallationCase{"SignedWithUnknownKey", signWith(releasetest::Release::unknownKey), "",
                         kUnknownSigner},
        InstallationCase{"FileEdited", write("index.html", "<!DOCTYPE html>\n"), "",
                         failureLine("RELEASE", "Release file changed")},
        InstallationCase{
            "FileRemoved",
            [](InstalledRelease& release) { fs::remove(release.extension() + "/index.html"); }, "",
            kUnreadable},
        InstallationCase{"EditedFileBeforeMissingFile", behindALargeFile(editFile, removeFile), "",
                         failureLine("RELEASE", "Release file changed")},
        InstallationCase{"EditedFileBeforeLongerFile", behindALargeFile(editFile, lengthenFile), "",
                         failureLine("RELEASE", "Release file changed")},
        InstallationCase{"MissingFileBeforeEditedFile", behindALargeFile(removeFile, editFile), "",
                         kUnreadable},
        InstallationCase{"ExtraFile", write("js/.DS_Store", ""), "",
                         failureLine("RELEASE", "Unexpected runtime file: js/.DS_Store")},
        InstallationCase{"LinkInside",
                         [](InstalledRelease& release) {
                             // The relative target is a listed file in the same folder, so even a
                             // link that stays inside the extension is refused.
                             fs::create_symlink("index.html", release.extension() + "/home.html");
                         },
                         "", failureLine("RELEASE", "Runtime symlink prohibited")}),
    [](const testing::TestParamInfo<InstallationCase>& info) { return info.param.name; });

// Pairs the signing state of the helper with the team named in the manifest; the two are checked
// against each other.
struct CustomerCase {
    std::string name;
    testsupport::SigningState helper;
    // Empty passes no option at all, which leaves the manifest without a usable team.
    std::vector<std::string> team;  // release tool options naming the Apple team
    std::string line;               // kSuccess or the expected failure line
};

void PrintTo(const CustomerCase& test, std::ostream* out) {
    *out << test.name;
}

class CustomerReleaseTest : public testing::TestWithParam<CustomerCase> {};

// A customer release demands a Developer ID signature of its team on the helper itself.
TEST_P(CustomerReleaseTest, ProvesTheHelperSignature) {
    const CustomerCase& test = GetParam();
    InstalledRelease release;
    testsupport::CodeSigningAuthority authority;
    // Has to precede release(), which records the helper along with the other files: a helper
    // changed afterwards would no longer match the inventory, and the signature would not be what
    // is tested.
    authority.prepare(release.helperPath(), testsupport::readFile(VELMORA_HELPER), test.helper);
    std::vector<std::string> options = {"--channel", "customer"};
    options.insert(options.end(), test.team.begin(), test.team.end());
    release.release(options);
    // Read after release(), unlike in the test above, because the answer must hold the manifest of
    // the customer release just made; the request below takes its envelope from the same release.
    std::string expected = test.line == kSuccess ? release.successLine() : test.line;
    EXPECT_EQ(release.ask(verifyRequest(release.envelope())).out, expected);
}

// One line for the five faulty signing states, so the answer does not reveal which requirement
// failed.
const std::string kSignatureInvalid =
    failureLine("RELEASE", "Helper Developer ID signature or pinned Apple team invalid");

// The signature cases keep the team fixed and vary the helper, while the last three keep a good
// signature and vary the team. "DEVTEAM0011" has 11 characters and fails as a malformed field;
// "devteam001" has the right 10 and gets past that check, but is refused for its lower-case
// letters with a RELEASE failure.
INSTANTIATE_TEST_SUITE_P(
    Signatures, CustomerReleaseTest,
    testing::Values(CustomerCase{"DeveloperId",
                                 testsupport::SigningState::kDeveloperId,
                                 {"--team", "DEVTEAM001"},
                                 kSuccess},
                    CustomerCase{"Unsigned",
                                 testsupport::SigningState::kUnsigned,
                                 {"--team", "DEVTEAM001"},
                                 kSignatureInvalid},
                    CustomerCase{"AdHoc",
                                 testsupport::SigningState::kAdHoc,
                                 {"--team", "DEVTEAM001"},
                                 kSignatureInvalid},
                    CustomerCase{"OtherTeam",
                                 testsupport::SigningState::kOtherTeam,
                                 {"--team", "DEVTEAM001"},
                                 kSignatureInvalid},
                    CustomerCase{"WithoutDeveloperIdMarker",
                                 testsupport::SigningState::kWithoutDeveloperIdMarker,
                                 {"--team", "DEVTEAM001"},
                                 kSignatureInvalid},
                    CustomerCase{"IntermediateWithoutMarker",
                                 testsupport::SigningState::kIntermediateWithoutMarker,
                                 {"--team", "DEVTEAM001"},
                                 kSignatureInvalid},
                    CustomerCase{"NoTeam",
                                 testsupport::SigningState::kDeveloperId,
                                 {},
                                 failureLine("FORMAT", "Invalid apple_team_id")},
                    CustomerCase{"LongTeam",
                                 testsupport::SigningState::kDeveloperId,
                                 {"--team", "DEVTEAM0011"},
                                 failureLine("FORMAT", "Invalid apple_team_id")},
                    CustomerCase{"LowerCaseTeam",
                                 testsupport::SigningState::kDeveloperId,
                                 {"--team", "devteam001"},
                                 failureLine("RELEASE", "Invalid pinned Apple team")}),
    [](const testing::TestParamInfo<CustomerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace helpertest
