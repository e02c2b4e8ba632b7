/*
 * Runs OpenSSL's start-up once per process and throws when it fails.
 */
#include "platform/crypto_library.h"

#include <openssl/crypto.h>

#include <stdexcept>

namespace platform {

void initCryptoLibrary() {
    // The result is kept, so after a failure every later call throws too.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
    if (!initialised) throw std::runtime_error("crypto library initialisation failed");
}

}  // namespace platform
