/*
 * Finds the end of the last character worth keeping in one forward pass and returns a view into
 * the caller's bytes, without a copy.
 */
#include "platform/white_space.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace platform {
namespace {

bool isWhiteSpaceOrLineBreak(UChar32 c) {
    return c == 0x09 || (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           u_charType(c) == U_SPACE_SEPARATOR;
}

}  // namespace

std::string_view withoutTrailingWhiteSpace(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::int64_t length = static_cast<std::int64_t>(utf8.size());
    std::int64_t kept = 0;  // the end of the last character that is kept
    for (std::int64_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // For "a b " kept goes 1, 1, 3, 3: inner white space is regained by the next kept
        // character.
        if (c < 0 || !isWhiteSpaceOrLineBreak(c)) kept = i;
    }
    return utf8.substr(0, static_cast<std::size_t>(kept));
}

}  // namespace platform
