/*
 * Loads signing keys and certificate chains. Both loaders start the crypto library first, then
 * hand a "pkcs11:" URI to the token functions and treat any other location as the path of a PEM
 * file, read whole into memory and parsed from there. Parsing leaves entries on OpenSSL's error
 * queue, so each PEM path clears it before judging the result.
 */
#include "platform/private_key.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <stdexcept>

#include "platform/crypto_library.h"
#include "platform/files.h"
#include "platform/pkcs11_token.h"

namespace platform {
namespace {

// 1,048,576 bytes, so a text within the limit also fits the int length that BIO_new_mem_buf takes.
constexpr std::size_t kPemLimit = 1 << 20;

// The file's text in a memory BIO, cleansed when it goes: it may be a private key.
class PemText {
  public:
    explicit PemText(const std::string& path)
        : text_(readFileUpTo(path, kPemLimit, {.followLink = true})),
          bio_(BIO_new_mem_buf(text_.data(), int(text_.size()))) {
        if (!bio_) throw std::runtime_error(path + ": cannot be buffered");
    }
    ~PemText() { OPENSSL_cleanse(text_.data(), text_.size()); }
    PemText(const PemText&) = delete;
    PemText& operator=(const PemText&) = delete;

    BIO* bio() const { return bio_.get(); }

  private:
    // Declared before bio_, since members are initialised in this order and the BIO reads this
    // string's memory in place; the text must not be resized or moved while the BIO is in use.
    std::string text_;
    OpenSslOwned<BIO> bio_;
};

}  // namespace

OpenSslOwned<EVP_PKEY> loadPrivateKey(const KeyLocation& key) {
    initCryptoLibrary();
    if (pkcs11::isTokenUri(key.location)) return pkcs11::loadTokenKey(key.location, key.pinFile);
    if (key.pinFile) {
        throw std::runtime_error(key.location + ": a key file has no PIN; --pin-file is for a " +
                                 "pkcs11: URI");
    }
    PemText pem(key.location);
    OpenSslOwned<EVP_PKEY> loaded(PEM_read_bio_PrivateKey(pem.bio(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    if (!loaded) throw std::runtime_error(key.location + ": no private key in PEM form");
    return loaded;
}

OpenSslOwned<STACK_OF(X509)> loadCertificateChain(const std::string& location) {
    initCryptoLibrary();
    if (pkcs11::isTokenUri(location)) return pkcs11::loadTokenChain(location);
    PemText pem(location);
    OpenSslOwned<STACK_OF(X509)> certificates(sk_X509_new_null());
    // Each call takes the next certificate, keeping the file's order. The call after the last one
    // fails for want of another PEM header, which ends the loop and leaves an error to clear.
    while (X509* certificate = PEM_read_bio_X509(pem.bio(), nullptr, nullptr, nullptr)) {
        sk_X509_push(certificates.get(), certificate);
    }
    ERR_clear_error();
    if (sk_X509_num(certificates.get()) == 0) {
        throw std::runtime_error(location + ": no certificate in PEM form");
    }
    return certificates;
}

}  // namespace platform
