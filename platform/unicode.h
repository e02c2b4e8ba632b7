// Canonical equivalence of Unicode text, by comparing Normalization Form C.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The NFC form of UTF-8 text. Text that is not valid UTF-8 is returned unchanged, so two
// different byte strings never meet by accident of replacement characters.
std::string nfc(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view text);

}  // namespace platform
