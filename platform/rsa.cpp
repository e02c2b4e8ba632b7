#include "platform/rsa.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace platform {

void RsaPublicKey::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::optional<RsaPublicKey> RsaPublicKey::adopt(EVP_PKEY* key) {
    ERR_clear_error();
    if (key == nullptr) return std::nullopt;
    RsaPublicKey owned(std::shared_ptr<EVP_PKEY>(key, Free{}));
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return std::nullopt;
    return owned;
}

std::optional<RsaPublicKey> RsaPublicKey::fromPkcs1Der(std::span<const std::uint8_t> der) {
    const unsigned char* cursor = der.data();
    EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(der.size()));
    auto result = adopt(key);
    if (result && cursor != der.data() + der.size()) return std::nullopt;
    return result;
}

std::optional<RsaPublicKey> RsaPublicKey::fromSubjectPublicKeyInfoDer(
    std::span<const std::uint8_t> der) {
    const unsigned char* cursor = der.data();
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size()));
    auto result = adopt(key);
    if (result && cursor != der.data() + der.size()) return std::nullopt;
    return result;
}

std::size_t RsaPublicKey::blockSize() const {
    return static_cast<std::size_t>(EVP_PKEY_get_size(key_.get()));
}

bool RsaPublicKey::verifySha256(std::span<const std::uint8_t> message,
                                std::span<const std::uint8_t> signature) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                     &EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!context ||
        EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1) {
        ERR_clear_error();
        return false;
    }
    bool valid = EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                                  message.data(), message.size()) == 1;
    ERR_clear_error();
    return valid;
}

}  // namespace platform
