// RSA public keys and RSASSA-PKCS1-v1_5 / SHA-256 verification over OpenSSL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace platform {

class RsaPublicKey {
  public:
    // DER SubjectPublicKeyInfo holding an RSA key, nothing after it.
    static std::optional<RsaPublicKey> fromSubjectPublicKeyInfoDer(
        std::span<const std::uint8_t> der);

    // Modulus length in bytes.
    std::size_t blockSize() const;

    // True only when `signature` is a valid RSASSA-PKCS1-v1_5 SHA-256 signature of
    // `message` (hashed here). Every failure of the library answers false.
    bool verifySha256(std::span<const std::uint8_t> message,
                      std::span<const std::uint8_t> signature) const;

  private:
    explicit RsaPublicKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    static std::optional<RsaPublicKey> adopt(EVP_PKEY* key);
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace platform
