#include "release/code_signing.h"

#include <algorithm>

#include "release/reject.h"

namespace release {
namespace {

namespace codesign = platform::codesign;

// A Developer ID Application certificate issued under the anchor to the team: the team is
// the leaf's organisational unit and the leaf carries the Developer ID Application marker.
std::string teamRequirement(const std::string& team) {
    return "anchor apple generic and certificate leaf[subject.OU] = \"" + team +
           "\" and certificate leaf[field.1.2.840.113635.100.6.1.13] exists";
}

}  // namespace

bool isAppleTeamId(const std::string& text) {
    return text.size() == 10 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

bool satisfiesTeamRequirement(const codesign::StaticCode& code, const std::string& team,
                              const codesign::Anchor& anchor) {
    auto requirement = codesign::Requirement::compile(teamRequirement(team));
    if (!requirement) fail("Invalid signature requirement");
    return codesign::checkValidity(
        code, *requirement, codesign::kStrictValidate | codesign::kCheckAllArchitectures, anchor);
}

void signedByTeam(const std::string& path, const std::string& team) {
    if (!isAppleTeamId(team)) fail("Invalid Apple Team ID");
    auto code = codesign::StaticCode::create(path);
    if (!code) fail("Cannot inspect Apple signature");
    if (!satisfiesTeamRequirement(*code, team, codesign::Anchor::builtIn())) {
        fail("Unsigned/replaced/wrong-team executable");
    }
}

}  // namespace release
