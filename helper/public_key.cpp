/*
 * Imports an RSA public key from DER and checks signatures with it, testing lengths before the
 * costlier platform calls.
 */
#include "helper/public_key.h"

#include "helper/failure.h"

namespace helper {
namespace {

constexpr std::size_t kShortestDer = 33;
constexpr std::size_t kLongestDer = 2047;
// Counted in bytes: 256 times 8 is 2048 bits, so a 1024-bit key with its 128-byte block is
// refused.
constexpr std::size_t kSmallestBlock = 256;

}  // namespace

platform::RsaPublicKey publicKey(std::span<const std::uint8_t> spki) {
    if (spki.size() < kShortestDer || spki.size() > kLongestDer) {
        throw Failure("CRYPTO", "Malformed public key");
    }
    auto key = platform::RsaPublicKey::fromSubjectPublicKeyInfoDer(spki);
    if (!key || key->blockSize() < kSmallestBlock) {
        throw Failure("CRYPTO", "RSA public key invalid");
    }
    return std::move(*key);
}

bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
            const platform::RsaPublicKey& key) {
    if (signature.size() != key.blockSize()) return false;
    return key.verifySha256(message, signature);
}

}  // namespace helper
