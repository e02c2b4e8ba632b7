// Byte routines of the verifier: base64url, the release key, hex digests.
#pragma once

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

// The RSA key of a SubjectPublicKeyInfo DER. Raises "Release public key import failed".
platform::RsaPublicKey publicKey(std::span<const std::uint8_t> spki);

std::string hex(std::span<const std::uint8_t> bytes);

// hex of the SHA-256 of the bytes.
std::string digest(std::span<const std::uint8_t> bytes);

}  // namespace release
