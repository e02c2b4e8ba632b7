// Import of the release key and RSASSA-PKCS1-v1_5 SHA-256 verification.
#pragma once

#include <cstdint>
#include <span>

#include "platform/rsa.h"

namespace helper {

// The RSA key, of at least 2048 bits, of a SubjectPublicKeyInfo DER. Raises "CRYPTO"
// "Malformed public key" when the DER is not 33 to 2,047 bytes long, and "CRYPTO" "RSA public
// key invalid" when those bytes are not such a key.
platform::RsaPublicKey publicKey(std::span<const std::uint8_t> spki);

// False without trying when the signature's length differs from the key's block size.
bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            const platform::RsaPublicKey& key);

}  // namespace helper
