// Canonical equivalence of Unicode text, by comparing Normalization Form C; user-perceived
// characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The NFC form of UTF-8 text. Text that is not valid UTF-8 is returned unchanged, so two
// different byte strings never meet by accident of replacement characters.
std::string nfc(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view text);

// The code point that starts non-empty UTF-8 text and the bytes it takes; where the text does
// not start with a well-formed character, code -1 and the bytes of the ill-formed sequence
// (at least one).
struct CodePoint {
    std::int32_t code;
    std::size_t length;
};
CodePoint firstCodePoint(std::string_view text);

// The first `count` user-perceived characters (extended grapheme clusters, ICU's character
// break iterator) of UTF-8 text, or all of it when it holds fewer. nullopt when the bytes
// are not valid UTF-8.
std::optional<std::string> firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace platform
