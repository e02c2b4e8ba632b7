// Removal of Unicode white space and line breaks from the end of a text.
#pragma once

#include <string_view>

namespace platform {

// The UTF-8 text without the white-space and line-break characters at its end: tab, the space
// separators (general category Zs), U+000A to U+000D, U+0085, U+2028 and U+2029. Bytes that
// are not well-formed UTF-8 are kept, and so is everything before them.
std::string_view withoutTrailingWhiteSpace(std::string_view utf8);

}  // namespace platform
