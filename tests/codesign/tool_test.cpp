// The codesign layer program: --verify's exit statuses, --sign, and its usage line.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/codesign/signature_format.h"
#include "signing_states.h"
#include "support/codesign_fixture.h"

namespace codesign_test {
namespace {

using testsupport::CodeSigningAuthority;
using testsupport::Outcome;
using testsupport::TempDir;

const std::string kTool = VELMORA_CODESIGN_TOOL;

// The order of the flags matters: the usage test below expects the same two flags, swapped, to be
// refused.
Outcome verify(const std::string& file) {
    return testsupport::run({{kTool, "--verify", "--strict", "--all-architectures", file}});
}

class VerifyStates : public testing::TestWithParam<StateCase> {};

// Only the intact column decides the outcome. The tool is given no requirement to check, so
// OtherTeam, AdHoc and LookAlikeRoot are expected to exit with 0 just like DeveloperId.
TEST_P(VerifyStates, ExitsZeroOnlyForAnIntactSignature) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "helper", kHelperContent, GetParam().state);
    Outcome outcome = verify(dir / "helper");
    EXPECT_EQ(outcome.status, GetParam().intact ? 0 : 1);
    EXPECT_EQ(outcome.out, "");
    // The slash binds tighter than the plus, so dir / "helper" forms the full path before the
    // message is joined around it.
    EXPECT_EQ(outcome.err, GetParam().intact
                               ? ""
                               : "codesign: " + dir / "helper" + ": no intact code signature\n");
}

INSTANTIATE_TEST_SUITE_P(Tool, VerifyStates, testing::ValuesIn(kSigningStates), stateName);

// A directory gives the same status 1 as a broken signature, so only the message tells the two
// failures apart.
TEST(Verify, FailsForAPathThatIsNoRegularFile) {
    TempDir dir;
    Outcome outcome = verify(dir.path());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "codesign: " + dir.path() + ": not a regular file that can be opened\n");
}

// The file is signed twice, first for another team and then with the Developer ID. The content
// split off afterwards must equal the original script; if the second signing had merely appended,
// the first signature would still be part of that content.
TEST(Sign, ReplacesAnEarlierSignature) {
    TempDir dir;
    CodeSigningAuthority authority;
    authority.prepare(dir / "helper", kHelperContent, SigningState::kOtherTeam);
    testsupport::signWith(CodeSigningAuthority::developerId(), dir / "helper");
    std::string bytes = testsupport::readFile(dir / "helper");
    auto parts = platform::codesign::splitSignedFile(bytes);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->content, kHelperContent);
    EXPECT_EQ(verify(dir / "helper").status, 0);
}

TEST(Sign, RefusesWithOneLineAndLeavesTheFileAlone) {
    TempDir dir;
    CodeSigningAuthority authority;
    auto developerId = CodeSigningAuthority::developerId();
    auto otherTeam = authority.issue({.team = "OTHERTEAM1"});
    testsupport::writeFile(dir / "target", kHelperContent);
    // This file ends in the signature magic, but only four bytes stand between the magic and the
    // script, so it looks signed without holding a usable signature.
    testsupport::writeFile(dir / "damaged", std::string(kHelperContent) + "\x01\x02\x03\x04" +
                                                std::string(platform::codesign::kSignatureMagic));
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    struct Case {
        const char* name;
        std::string key, chain, file;
    };
    // Each row spoils one input and keeps the others usable. The second passes the key file as the
    // chain, so the file exists but holds no certificate. Three rows share the same target, which
    // works because every refusal must leave it unchanged.
    const Case cases[] = {
        {"key of another certificate", otherTeam.key, developerId.chain, dir / "target"},
        {"chain without certificates", developerId.key, developerId.key, dir / "target"},
        {"missing key", dir / "missing", developerId.chain, dir / "target"},
        {"symbolic link", developerId.key, developerId.chain, dir / "link"},
        {"damaged signature", developerId.key, developerId.chain, dir / "damaged"},
    };
    for (const auto& c : cases) {
        std::string before = testsupport::readFile(c.file);
        Outcome outcome = testsupport::run({{kTool, "--sign", c.key, "--certs", c.chain, c.file}});
        EXPECT_EQ(outcome.status, 1) << c.name;
        EXPECT_TRUE(outcome.err.starts_with("codesign: ")) << c.name << ": " << outcome.err;
        // The first newline must also be the last character: "codesign: x\n" has 12 characters and
        // its newline at index 11. Empty output would slip through, as size() - 1 wraps round to
        // npos, but the prefix check above already fails for it.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << c.name;
        EXPECT_EQ(testsupport::readFile(c.file), before) << c.name;
    }
}

TEST(Usage, AnyOtherCommandLineGetsTheUsageLine) {
    // The rows cover missing, reordered, surplus and misnamed arguments. FILE and the .pem names
    // are never created, so the usage line has to come from the shape of the command line alone.
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {"--verify"},
        {"--verify", "--strict", "FILE"},
        {"--verify", "--all-architectures", "--strict", "FILE"},
        {"--verify", "--strict", "--all-architectures", "FILE", "MORE"},
        {"--sign", "KEY.pem", "FILE"},
        {"--sign", "KEY.pem", "--chain", "CHAIN.pem", "FILE"},
        {"--certs", "CHAIN.pem", "--sign", "KEY.pem", "FILE"},
    };
    for (const auto& arguments : commandLines) {
        std::vector<std::string> argv = {kTool};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Outcome outcome = testsupport::run({argv});
        EXPECT_EQ(outcome.status, 1) << arguments.size();
        EXPECT_EQ(
            outcome.err,
            "codesign: usage: codesign --verify --strict --all-architectures FILE | "
            "codesign --sign KEY.pem|pkcs11:URI [--pin-file FILE] --certs CHAIN.pem|pkcs11:URI "
            "FILE\n");
    }
}

}  // namespace
}  // namespace codesign_test
