// Removal of Unicode white space and line breaks from text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text without its white-space and line-break characters: tab, the space
// separators (general category Zs), U+000A to U+000D, U+0085, U+2028 and U+2029. Bytes that
// are not well-formed UTF-8 are kept as they are.
std::string withoutWhiteSpace(std::string_view utf8);

}  // namespace platform
