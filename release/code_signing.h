// Proof that an executable carries the Developer ID signature of a given Apple team.
#pragma once

#include <string>

namespace release {

// Exactly ten characters, each A-Z or 0-9.
bool isAppleTeamId(const std::string& text);

// Raises "Invalid Apple Team ID", "Cannot inspect Apple signature",
// "Invalid signature requirement" or "Unsigned/replaced/wrong-team executable".
void signedByTeam(const std::string& path, const std::string& team);

}  // namespace release
