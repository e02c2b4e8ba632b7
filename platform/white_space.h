// Removal of Unicode white space and line breaks from text: everywhere, or at its end.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text without its white-space and line-break characters: tab, the space
// separators (general category Zs), U+000A to U+000D, U+0085, U+2028 and U+2029. Bytes that
// are not well-formed UTF-8 are kept as they are.
std::string withoutWhiteSpace(std::string_view utf8);

// The UTF-8 text without the white-space and line-break characters (the same set) at its end.
// Bytes that are not well-formed UTF-8 are kept, and so is everything before them.
std::string_view withoutTrailingWhiteSpace(std::string_view utf8);

}  // namespace platform
