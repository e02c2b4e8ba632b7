// Semantic Versioning 2.0.0 version texts.
#pragma once

#include <string_view>

namespace helper {

// True for a version of at most 128 bytes such as "1.2.3", "1.0.0-alpha.1" or
// "1.0.0+001": no leading zeros in the three numbers or in numeric pre-release
// identifiers; build metadata is not examined beyond its characters.
bool semanticVersion(std::string_view text);

}  // namespace helper
