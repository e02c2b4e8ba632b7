#include "helper/public_key.h"

#include <string>

#include "helper/failure.h"
#include "platform/base64.h"
#include "platform/white_space.h"

namespace helper {
namespace {

constexpr std::size_t kShortestDer = 33;
constexpr std::size_t kLongestDer = 2047;
constexpr std::size_t kSmallestBlock = 256;

void eraseAll(std::string& text, std::string_view piece) {
    for (auto found = text.find(piece); found != std::string::npos; found = text.find(piece)) {
        text.erase(found, piece.size());
    }
}

}  // namespace

platform::RsaPublicKey publicKey(std::string_view pem) {
    std::string body(pem);
    eraseAll(body, "-----BEGIN PUBLIC KEY-----");
    eraseAll(body, "-----END PUBLIC KEY-----");
    auto der = platform::base64DecodeStrict(platform::withoutWhiteSpace(body));
    if (!der || der->size() < kShortestDer || der->size() > kLongestDer) {
        throw Failure("CRYPTO", "Malformed public key");
    }
    auto key = platform::RsaPublicKey::fromSubjectPublicKeyInfoDer(*der);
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
