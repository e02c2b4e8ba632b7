// Owning pointers to OpenSSL objects, each released by its library's own function when the
// pointer goes out of scope, also when an exception passes.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace platform {

struct OpenSslFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    // A stack owns its certificates: they are freed with it.
    void operator()(STACK_OF(X509) * certificates) const {
        sk_X509_pop_free(certificates, X509_free);
    }
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
    // Bytes the library allocated for the caller (DER encodings, UTF-8 texts).
    void operator()(unsigned char* bytes) const { OPENSSL_free(bytes); }
};

template <typename T>
using OpenSslOwned = std::unique_ptr<T, OpenSslFree>;

}  // namespace platform
