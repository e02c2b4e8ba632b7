#include "release/code_signing.h"

#include <regex>

#include "release/reject.h"

namespace release {

void signedByTeam(const std::string& path, const std::string& team) {
    static const std::regex teamPattern("^[A-Z0-9]{10}$");
    if (!std::regex_match(team, teamPattern)) fail("Invalid Apple Team ID");
    // Signatures cannot be inspected until the code-signing layer exists; a customer
    // release must never pass unchecked.
    (void)path;
    fail("Cannot inspect Apple signature");
}

}  // namespace release
