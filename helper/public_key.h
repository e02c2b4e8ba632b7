// Import of the release key from PEM text and RSASSA-PKCS1-v1_5 SHA-256 verification.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rsa.h"

namespace helper {

// A SubjectPublicKeyInfo holding an RSA key of at least 2048 bits. Raises "CRYPTO"
// "Malformed public key" when the PEM body is not base64 of 33 to 2,047 bytes, and "CRYPTO"
// "RSA public key invalid" when those bytes are not such a key.
platform::RsaPublicKey publicKey(std::string_view pem);

// False without trying when the signature's length differs from the key's block size.
bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            const platform::RsaPublicKey& key);

}  // namespace helper
