// The verifier on "customer" releases: before the inventory, the verifier's own executable
// and the release's helper must carry the Developer ID signature of the manifest's team.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "signing_states.h"
#include "support/codesign_fixture.h"
#include "support/release_fixture.h"

namespace codesign_test {
namespace {

using releasetest::failureLine;
using releasetest::Release;
using testsupport::CodeSigningAuthority;
using testsupport::Outcome;
using testsupport::TempDir;

constexpr const char* kWrongSigner = "Unsigned/replaced/wrong-team executable";
constexpr const char* kCannotInspect = "Cannot inspect Apple signature";
constexpr const char* kHelper = "native/velmora-helper";

// Makes `release` a customer release of `team` whose helper is left in `state`.
void makeCustomer(Release& release, SigningState state, const std::string& team = "DEVTEAM001") {
    // The helper is brought into its state first, since signing changes the file; the inventory
    // and the envelope's signature follow, so that they describe the helper as it finally is.
    CodeSigningAuthority authority;
    authority.prepare(release.file(kHelper), kHelperContent, state);
    release.inventory({"--version", "1.1.7", "--channel", "customer", "--team", team});
    release.sign();
}

// A failure must leave standard output empty, so that no caller can take part of a report for a
// result.
void expectFailure(const Outcome& outcome, const std::string& message) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, failureLine(message));
}

// A copy of the built verifier whose signature no longer covers it.
std::string alteredVerifier(const TempDir& dir) {
    std::string copy = dir / "velmora-release-verify";
    std::filesystem::copy_file(VELMORA_VERIFY, copy);
    // One byte after the end is enough to break the signature, while the copy still runs. The
    // temporary stream closes at the end of this statement, so the byte is written before the copy
    // is started.
    std::ofstream(copy, std::ios::binary | std::ios::app) << '\0';
    return copy;
}

class CustomerHelperStates : public testing::TestWithParam<StateCase> {};

TEST_P(CustomerHelperStates, NeedsTheTeamsDeveloperIdSignature) {
    Release release;
    makeCustomer(release, GetParam().state);
    Outcome outcome = release.verify();
    // For states that do not hold, the check ends here; the report below is expected only of a
    // helper that passes.
    if (!GetParam().verifierHolds) return expectFailure(outcome, kWrongSigner);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
              "{\"ok\":true,\"version\":\"1.1.7\",\"helper_version\":\"2.0.0\",\"helper_abi\":2,"
              "\"channel\":\"customer\",\"files\":5}\n");
}

INSTANTIATE_TEST_SUITE_P(Verifier, CustomerHelperStates, testing::ValuesIn(kSigningStates),
                         stateName);

// One case each for lower case, nine characters, eleven, and a space among ten. readManifest
// accepts any string as the team, so the refusal comes after the manifest has been read.
TEST(CustomerTeam, MustBeTenUpperCaseLettersOrDigits) {
    for (const char* team : {"abcde12345", "DEVTEAM00", "DEVTEAM0011", "DEVTEAM 01"}) {
        SCOPED_TRACE(team);
        Release release;
        makeCustomer(release, SigningState::kDeveloperId, team);
        expectFailure(release.verify(), "Invalid Apple Team ID");
    }
}

// OTHERTEAM1 has a valid form, so the run gets as far as comparing signers, and verifyRelease asks
// about the verifier itself before the helper.
TEST(CustomerTeam, OtherThanTheSigningTeamIsRefusedAtTheVerifiersOwnSignature) {
    Release release;
    makeCustomer(release, SigningState::kDeveloperId, "OTHERTEAM1");
    expectFailure(release.verify(), kWrongSigner);
}

// The shell-like search through PATH only starts the program. The verifier then looks for its own
// file under the name in argv[0], which without a folder is relative to the current one: the
// release's folder holds no such file, the build folder does.
TEST(CustomerVerifier, StartedByBareNameFindsItselfOnlyInTheCurrentFolder) {
    Release release;
    makeCustomer(release, SigningState::kDeveloperId);
    std::string folder = std::filesystem::path(VELMORA_VERIFY).parent_path();
    testsupport::Invocation invocation{
        .argv = {"velmora-release-verify", release.envelopePath(), release.root()},
        .env = {{"PATH", folder + ":/usr/bin:/bin"}},
        .cwd = release.dir().path()};
    expectFailure(testsupport::run(invocation), kCannotInspect);
    invocation.cwd = folder;
    EXPECT_EQ(testsupport::run(invocation).status, 0);
}

// With the helper missing, the two runs fail differently. The intact verifier passes its own check
// and then cannot inspect the helper; the altered one is stopped with the signer message before
// the missing helper matters.
TEST(CustomerVerifier, ChecksItselfBeforeTheHelper) {
    Release release;
    std::filesystem::remove(release.file(kHelper));
    release.inventory({"--version", "1.1.7", "--channel", "customer", "--team", "DEVTEAM001"});
    release.sign();
    expectFailure(release.verify(), kCannotInspect);
    std::string altered = alteredVerifier(release.dir());
    expectFailure(testsupport::run({{altered, release.envelopePath(), release.root()}}),
                  kWrongSigner);
}

TEST(OtherChannels, GetNoCodeSignatureCheck) {
    for (const char* channel : {"assisted", "internal"}) {
        SCOPED_TRACE(channel);
        Release release;  // its helper is unsigned
        release.inventory({"--version", "1.1.7", "--channel", channel});
        release.sign();
        // A new folder for each channel, because copy_file fails when its target already exists.
        TempDir dir;
        Outcome outcome =
            testsupport::run({{alteredVerifier(dir), release.envelopePath(), release.root()}});
        // Both signatures would fail if asked for, so status 0 shows that neither was.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
}

}  // namespace
}  // namespace codesign_test
