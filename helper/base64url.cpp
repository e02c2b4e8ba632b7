/*
 * Puts the platform's base64url codec behind the helper's error type, so that refused text
 * surfaces as a FORMAT failure.
 */
#include "helper/base64url.h"

#include "helper/failure.h"

namespace helper {
namespace {

constexpr std::size_t kLongestEncoded = 131071;

}  // namespace

std::string b64(std::span<const std::uint8_t> data) {
    return platform::base64urlEncode(data);
}

platform::Bytes unb64(std::string_view text) {
    if (text.empty() || text.size() > kLongestEncoded) throw Failure("FORMAT", "Invalid base64url");
    if (!platform::isBase64urlAlphabet(text)) throw Failure("FORMAT", "Invalid base64url");
    // Four characters carry three bytes; a remainder of 2 or 3 carries one or two, but a lone
    // character's 6 bits cannot fill a byte.
    if (text.size() % 4 == 1) throw Failure("FORMAT", "Invalid base64url");
    auto bytes = platform::base64urlDecodeCanonical(text);
    if (!bytes) throw Failure("FORMAT", "Noncanonical base64url");
    return std::move(*bytes);
}

}  // namespace helper
