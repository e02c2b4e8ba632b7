// The helper of one run: it holds the imported current release key, the only one it trusts,
// and answers one request after proving that it runs from an intact, signed installation.
#pragma once

#include <optional>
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
    // matches the signed envelope beside it, and keeps what it proved for verifyRelease.
    // Raises only Failure values.
    void verifyInstalledRelease();

    // The running executable's real path.
    static std::string actualExecutable();

    // For a "customer" manifest, proves that `executable` bears a Developer ID signature of
    // the manifest's Apple team.
    static void verifyAppleSigner(const Json& manifest, const std::string& executable);

  private:
    // An installation proven in this run: its folder's real path and its signed manifest.
    struct ProvenInstallation {
        std::string root;
        Json manifest;
    };

    Json verifyRelease(const Json& request) const;
    bool isProvenInstallation(const Json& manifest, const std::string& root) const;

    platform::RsaPublicKey releaseKey_;
    std::optional<ProvenInstallation> installed_;
};

}  // namespace helper
