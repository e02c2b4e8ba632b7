// The numeric-aware ordering of version texts.
#pragma once

#include <compare>
#include <string_view>

namespace platform {

// Compares from the left: a run of ASCII digits in both texts compares by its numeric
// value (of any length; leading zeros do not count, so "1.01" equals "1.1"), everything
// else byte by byte. When one text is a prefix of the other in this sense, the shorter is
// smaller, so "1.1.7-beta" comes after "1.1.7", and "1.2" after "1.1.10".
std::weak_ordering compareVersions(std::string_view left, std::string_view right);

}  // namespace platform
