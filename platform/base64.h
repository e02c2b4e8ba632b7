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

// Strict decoding: the length is a multiple of four, every character is from the
// alphabet, and "=" appears only as one or two final padding characters. Nothing is
// skipped. Unused trailing bits are not checked; callers that need the canonical form
// re-encode and compare.
std::optional<Bytes> base64DecodeStrict(std::string_view text);

}  // namespace platform
