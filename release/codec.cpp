/*
 * Adapts the platform's decoding, key import and hashing to the verifier: an empty result becomes
 * a fail call with its own message, so callers receive a value or nothing at all.
 */
#include "release/codec.h"

#include "platform/base64.h"
#include "platform/sha256.h"
#include "release/reject.h"

namespace release {

Bytes unbase64url(std::string_view text) {
    // Tested before decoding, so that a foreign character and a noncanonical ending raise
    // different messages.
    if (text.empty() || !platform::isBase64urlAlphabet(text)) fail("Invalid signature encoding");
    auto bytes = platform::base64urlDecodeCanonical(text);
    if (!bytes) fail("Noncanonical signature");
    return std::move(*bytes);
}

platform::RsaPublicKey publicKey(std::span<const std::uint8_t> spki) {
    auto imported = platform::RsaPublicKey::fromSubjectPublicKeyInfoDer(spki);
    if (!imported) fail("Release public key import failed");
    return std::move(*imported);
}

std::string hex(std::span<const std::uint8_t> bytes) {
    return platform::hexLower(bytes);
}

std::string digest(std::span<const std::uint8_t> bytes) {
    return hex(platform::sha256(bytes));
}

}  // namespace release
