// Keys and certificates on a PKCS#11 token, named by a PKCS#11 URI (RFC 7512), reached through
// OpenSSL's pkcs11 engine (libp11), which is loaded by path, never through a configuration file.
#pragma once

#include <optional>
#include <string>

#include "platform/openssl_owned.h"

namespace platform::pkcs11 {

// A PKCS#11 URI taken apart: the path part the engine reads ("pkcs11:token=…;object=…") and
// the module that reaches the token: the `module-path` query attribute, else p11-kit's proxy
// module, which offers every module p11-kit knows. Any other query attribute is refused, a PIN
// in the URI (`pin-value`, `pin-source`) above all: a command line is visible to every process.
struct TokenUri {
    std::string path;
    std::string module;
};

bool isTokenUri(const std::string& text);
TokenUri parseTokenUri(const std::string& uri);

// The private key the URI names, signing on the token. The PIN is the first line of `pinFile`
// (its contents never printed, cleansed from memory after use); without one, the token's PIN
// pad is used if it has one. The token is asked once: a wrong PIN is one failure, never
// retried and never prompted for. Failures throw std::runtime_error naming the URI.
OpenSslOwned<EVP_PKEY> loadTokenKey(const std::string& uri,
                                    const std::optional<std::string>& pinFile);

// The certificate the URI names, followed by its issuers found on the same token: each stored
// with the subject key identifier as its CKA_ID (the certificate's authority key identifier),
// up to but without a self-signed root.
OpenSslOwned<STACK_OF(X509)> loadTokenChain(const std::string& uri);

}  // namespace platform::pkcs11
