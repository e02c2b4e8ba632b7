#include "release/code_signing.h"

#include <regex>

#include "platform/codesign/codesign.h"
#include "release/reject.h"

namespace release {
namespace {

// A Developer ID Application certificate issued under the anchor to the team: the team is
// the leaf's organisational unit and the leaf carries the Developer ID Application marker.
std::string teamRequirement(const std::string& team) {
    return "anchor apple generic and certificate leaf[subject.OU] = \"" + team +
           "\" and certificate leaf[field.1.2.840.113635.100.6.1.13] exists";
}

}  // namespace

void signedByTeam(const std::string& path, const std::string& team) {
    namespace codesign = platform::codesign;
    static const std::regex teamPattern("^[A-Z0-9]{10}$");
    if (!std::regex_match(team, teamPattern)) fail("Invalid Apple Team ID");
    auto code = codesign::StaticCode::create(path);
    if (!code) fail("Cannot inspect Apple signature");
    auto requirement = codesign::Requirement::compile(teamRequirement(team));
    if (!requirement) fail("Invalid signature requirement");
    if (!codesign::checkValidity(*code, *requirement,
                                 codesign::kStrictValidate | codesign::kCheckAllArchitectures)) {
        fail("Unsigned/replaced/wrong-team executable");
    }
}

}  // namespace release
