// Private keys and certificate chains to sign with: from PEM files, or from a PKCS#11 token
// named by a "pkcs11:" URI (pkcs11_token).
#pragma once

#include <optional>
#include <string>

#include "platform/openssl_owned.h"

namespace platform {

// Where a signing key is, and for a token the file whose first line is its PIN (none: the
// token's PIN pad, if it has one).
struct KeyLocation {
    std::string location;  // a PEM file's path or a PKCS#11 URI
    std::optional<std::string> pinFile;
};

// The private key; neither its text nor the PIN ever reaches a message. A file that holds no
// private key in PEM form throws std::runtime_error, a file that cannot be read the platform's
// std::system_error; a token's failures are pkcs11::loadTokenKey's.
OpenSslOwned<EVP_PKEY> loadPrivateKey(const KeyLocation& key);

// A signer's certificate followed by its issuers: every certificate of a PEM file in its
// order, or from a token pkcs11::loadTokenChain's.
OpenSslOwned<STACK_OF(X509)> loadCertificateChain(const std::string& location);

}  // namespace platform
