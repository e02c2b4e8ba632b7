// Proof that an executable carries the Developer ID signature of a given Apple team.
#pragma once

#include <string>

#include "platform/codesign/codesign.h"

namespace release {

// Exactly ten characters, each A-Z or 0-9.
bool isAppleTeamId(const std::string& text);

// Whether `code` carries an intact signature of a Developer ID Application certificate issued
// to `team` (a valid team id) under `anchor`. Raises "Invalid signature requirement".
bool satisfiesTeamRequirement(const platform::codesign::StaticCode& code, const std::string& team,
                              const platform::codesign::Anchor& anchor);

// Raises "Invalid Apple Team ID", "Cannot inspect Apple signature",
// "Invalid signature requirement" or "Unsigned/replaced/wrong-team executable".
void signedByTeam(const std::string& path, const std::string& team);

}  // namespace release
