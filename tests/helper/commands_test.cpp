/*
 * Drives the helper's run with JSON requests, from commands it refuses to a verifyRelease request
 * answered with the manifest. The fixture builds a new release folder for each test, makes a
 * manifest from it and signs that into an envelope, so a test may damage the folder without
 * affecting another. Refusals are compared as text through outcomeOf, and answers as whole JSON
 * values.
 */
#include <gtest/gtest.h>

#include "helper/helper.h"
#include "outcome.h"
#include "support/helper_fixture.h"
#include "support/support.h"

namespace helpertest {
namespace {

class RunTest : public testing::Test {
  protected:
    // The files must be written first, because the manifest is made from the folder and the
    // envelope from the manifest.
    RunTest() {
        writeReleaseFiles(root_);
        manifest_ = Json::parse(manifestOf(root_, {"--team", "DEVTEAM001"}));
        envelope_ = signedEnvelope(manifest_.dump());
    }

    std::string outcome(const Json& request) {
        return outcomeOf([&] { helper_.run(request); });
    }

    // dir_ must stay declared before root_, whose initializer uses it.
    testsupport::TempDir dir_;
    std::string root_ = dir_ / "VelmoraPanel";
    Json manifest_;
    std::string envelope_;
    helper::Helper helper_;
};

// The form of the name is checked before the name is looked up: 33 characters are invalid, 32
// merely unknown. Case matters, and an extra member does not change the answer for an unknown
// command.
TEST_F(RunTest, RefusesRequestsWithoutAKnownCommand) {
    const std::string invalid = "FORMAT Invalid command",
                      unknown = "COMMAND Unknown helper command";
    EXPECT_EQ(outcome(Json::object()), invalid);
    EXPECT_EQ(outcome({{"command", 5}}), invalid);
    EXPECT_EQ(outcome({{"command", ""}}), invalid);
    EXPECT_EQ(outcome({{"command", std::string(33, 'v')}}), invalid);
    EXPECT_EQ(outcome({{"command", std::string(32, 'v')}}), unknown);
    EXPECT_EQ(outcome({{"command", "verifyrelease"}}), unknown);
    EXPECT_EQ(outcome({{"command", "VerifyRelease"}, {"extra", 1}}), unknown);
}

TEST_F(RunTest, ChecksTheVerifyReleaseMembersFirst) {
    // This request also lacks envelope_json, yet the extra member is what gets reported, so the
    // check for unexpected members comes first.
    EXPECT_EQ(outcome({{"command", "verifyRelease"}, {"extra", 1}}), "FORMAT Unexpected fields");
    EXPECT_EQ(outcome({{"command", "verifyRelease"}}), "FORMAT Invalid envelope_json");
    EXPECT_EQ(outcome({{"command", "verifyRelease"}, {"envelope_json", ""}}),
              "FORMAT Invalid envelope_json");
    EXPECT_EQ(outcome({{"command", "verifyRelease"}, {"envelope_json", "[1]"}}),
              "FORMAT Expected JSON object");
}

TEST_F(RunTest, AnswersWithTheWholeManifest) {
    Json expected = {{"ok", true}, {"payload", manifest_}};
    Json request = {{"command", "verifyRelease"}, {"envelope_json", envelope_}};
    EXPECT_EQ(helper_.run(request), expected);
    EXPECT_EQ(expected["payload"]["apple_team_id"], "DEVTEAM001");
    request["root_dir"] = root_;
    EXPECT_EQ(helper_.run(request), expected);
}

// The stray file makes the folder wrong from the start, so a request that still succeeds shows
// that the folder was not examined. An array holding the right path is not text either.
TEST_F(RunTest, ChecksTheFolderOnlyWhenRootDirIsText) {
    testsupport::writeFile(root_ + "/extra.txt", "x");
    Json request = {{"command", "verifyRelease"}, {"envelope_json", envelope_}};
    for (Json notText : {Json(5), Json(true), Json::array({root_})}) {
        request["root_dir"] = notText;
        EXPECT_EQ(outcome(request), kReturned);
    }
    request["root_dir"] = root_;
    EXPECT_EQ(outcome(request), "RELEASE Unexpected runtime file: extra.txt");
    // With a listed file gone the outcome changes although extra.txt is still there, so the
    // missing file is met before the stray one is reported.
    std::filesystem::remove(root_ + "/index.html");
    EXPECT_EQ(outcome(request), kOtherError);
}

}  // namespace
}  // namespace helpertest
