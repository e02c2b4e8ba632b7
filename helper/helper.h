// The helper of one run: it holds the imported current release key, the only one it trusts,
// and answers one request after proving that it runs from an intact, signed installation.
#pragma once

#include <string>

#include "platform/json.h"
#include "platform/rsa.h"

namespace helper {

using platform::Json;

class Helper {
  public:
    // Imports the current key of the build's table of release keys; raises "CRYPTO" failures.
    Helper();

    // The response object for a request; raises Failure values and lets platform errors
    // pass.
    Json run(const Json& request) const;

    // Proves the envelope's signature with the current release key (an envelope naming any
    // other key, a previous one included, has an unknown signer) and checks the manifest it
    // carries; returns the manifest unchanged.
    Json verifyEnvelope(const std::string& text) const;

    // Proves that `root` holds exactly the manifest's files, with their sizes and digests,
    // and no symbolic link.
    void verifyInventory(const Json& manifest, const std::string& root) const;

    // Proves that this executable is native/velmora-helper of an installed extension that
    // matches the signed envelope beside it. Raises only Failure values.
    void verifyInstalledRelease() const;

    // The running executable's real path.
    static std::string actualExecutable();

    // For a "customer" manifest, proves that `executable` bears a Developer ID signature of
    // the manifest's Apple team.
    static void verifyAppleSigner(const Json& manifest, const std::string& executable);

  private:
    Json verifyRelease(const Json& request) const;

    platform::RsaPublicKey releaseKey_;
};

}  // namespace helper
