// Standard base64 (RFC 4648 section 4) with "=" padding and no line breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

std::string base64Encode(std::span<const std::uint8_t> bytes);

// base64url: the standard encoding with "-" for "+", "_" for "/" and no padding.
std::string base64urlEncode(std::span<const std::uint8_t> bytes);

// True when every character is one of A-Z, a-z, 0-9, "-" and "_".
bool isBase64urlAlphabet(std::string_view text);

// Decodes base64url text only in its canonical form, the one base64urlEncode writes for the
// decoded bytes; nullopt otherwise (a length of 4k + 1, non-zero unused bits, a character
// outside the alphabet).
std::optional<Bytes> base64urlDecodeCanonical(std::string_view text);

// Strict decoding: the length is a multiple of four, every character is from the
// alphabet, and "=" appears only as one or two final padding characters. Nothing is
// skipped. Unused trailing bits are not checked; callers that need the canonical form
// re-encode and compare.
std::optional<Bytes> base64DecodeStrict(std::string_view text);

}  // namespace platform
