#include "platform/rsa.h"

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>

#include "platform/crypto_library.h"
#include "platform/openssl_owned.h"

namespace platform {

std::optional<RsaPublicKey> RsaPublicKey::adopt(EVP_PKEY* key) {
    ERR_clear_error();
    if (key == nullptr) return std::nullopt;
    RsaPublicKey owned(std::shared_ptr<EVP_PKEY>(key, OpenSslFree{}));
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return std::nullopt;
    return owned;
}

namespace {

// True when `key` encodes as a SubjectPublicKeyInfo to exactly `der`. OpenSSL's decoder also
// takes a bare PKCS #1 RSAPublicKey where a SubjectPublicKeyInfo was asked for; DER being
// canonical, only a SubjectPublicKeyInfo encodes back to its own bytes.
bool encodesAs(EVP_PKEY* key, std::span<const std::uint8_t> der) {
    unsigned char* encoding = nullptr;
    int length = i2d_PUBKEY(key, &encoding);
    OpenSslOwned<unsigned char> owned(encoding);
    return length > 0 && std::equal(der.begin(), der.end(), encoding, encoding + length);
}

}  // namespace

// Decoded as an RSA SubjectPublicKeyInfo alone, all bytes consumed: naming the structure and
// the key type keeps OpenSSL from trying every decoder it has.
std::optional<RsaPublicKey> RsaPublicKey::fromSubjectPublicKeyInfoDer(
    std::span<const std::uint8_t> der) {
    initCryptoLibrary();
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(
        &key, "DER", "SubjectPublicKeyInfo", "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    const unsigned char* cursor = der.data();
    std::size_t left = der.size();
    bool decoded = decoder != nullptr && OSSL_DECODER_from_data(decoder, &cursor, &left) == 1;
    OSSL_DECODER_CTX_free(decoder);
    if (!decoded || left != 0 || !encodesAs(key, der)) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return adopt(key);
}

std::size_t RsaPublicKey::blockSize() const {
    return static_cast<std::size_t>(EVP_PKEY_get_size(key_.get()));
}

bool RsaPublicKey::verifySha256(std::span<const std::uint8_t> message,
                                std::span<const std::uint8_t> signature) const {
    OpenSslOwned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!context ||
        EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1) {
        ERR_clear_error();
        return false;
    }
    bool valid = EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                                  message.size()) == 1;
    ERR_clear_error();
    return valid;
}

}  // namespace platform
