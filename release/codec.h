// Byte routines of the verifier: base64url, DER items, the release key, hex digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rsa.h"

namespace release {

using Bytes = std::vector<std::uint8_t>;

// Canonical base64url without padding. Raises "Invalid signature encoding" or
// "Noncanonical signature".
Bytes unbase64url(std::string_view text);

struct DerItem {
    std::uint8_t tag;
    std::span<const std::uint8_t> contents;
};

// Reads one DER item at `position` and moves `position` past it. Raises "Truncated DER",
// "Invalid DER length" or "Truncated DER item".
DerItem derItem(std::span<const std::uint8_t> bytes, std::size_t& position);

// The RSA key of a DER SubjectPublicKeyInfo. Raises "Invalid SPKI", "Invalid RSA SPKI",
// "Release public key import failed" or a derItem failure.
platform::RsaPublicKey publicKey(std::span<const std::uint8_t> spki);

std::string hex(std::span<const std::uint8_t> bytes);

// hex of the SHA-256 of the bytes.
std::string digest(std::span<const std::uint8_t> bytes);

}  // namespace release
