// Start-up of the crypto library with its built-in settings only.
#pragma once

namespace platform {

// Initialises OpenSSL without reading any configuration file, so that neither the system's
// openssl.cnf nor a file named by OPENSSL_CONF can load modules or change algorithms in a
// program. Called by every platform entry point that uses OpenSSL; cheap after the first call.
void initCryptoLibrary();

}  // namespace platform
