// base64url without padding, accepted only in its canonical form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base64.h"

namespace helper {

std::string b64(std::span<const std::uint8_t> data);

// Raises "FORMAT" "Invalid base64url" for an empty or over-long text, a character outside
// the alphabet or a length of the form 4k + 1, and "FORMAT" "Noncanonical base64url" when
// the text is not what b64 writes for the bytes it holds.
platform::Bytes unb64(std::string_view text);

}  // namespace helper
