// A software token (SoftHSM2) of the test's own, for the signing paths that take a PKCS#11 URI:
// its configuration and token folder in a fresh temporary folder, named to every program the
// test runs by SOFTHSM2_CONF (`env`), keys made on it as not extractable with OpenSC's
// pkcs11-tool, and a Developer ID certificate issued under the development code-signing CA for
// a key generated on it.
#pragma once

#include <map>
#include <string>

#include "codesign_fixture.h"
#include "support.h"

namespace testsupport {

class SoftToken {
  public:
    static constexpr const char* kLabel = "Velmora Test";
    static constexpr const char* kPin = "4711";

    // An initialised token with the user PIN kPin.
    SoftToken();

    std::map<std::string, std::string> env() const { return {{"SOFTHSM2_CONF", config_}}; }
    // The URI of an object of this token ("private" or "cert"), with SoftHSM2's module as its
    // module-path.
    std::string uri(const std::string& object, const std::string& type) const;
    // A file whose first line is `pin`.
    std::string pinFile(const std::string& pin = kPin);

    // An RSA key pair generated on the token; the private key cannot be exported.
    void generateRsaKey(const std::string& label, int bits);
    // The PEM private key put on the token as sensitive, not extractable.
    void importPrivateKey(const std::string& label, const std::string& pem);
    // A PEM file of the public half of the pair `label`, read from the token.
    std::string publicKey(const std::string& label);
    // A Developer ID Application key of team DEVTEAM001 generated on the token (RSA 2048), its
    // certificate from the development Developer ID intermediate, and that intermediate, all on
    // the token (the intermediate identified by its subject key identifier). The identity's
    // key and chain are the URIs of the key and of the leaf certificate.
    SigningIdentity developerId(const std::string& label);

  private:
    // Runs pkcs11-tool on the token, logged in; throws when it fails.
    void tool(std::vector<std::string> arguments);
    void importCertificate(const std::string& label, const std::string& pem, const std::string& id);
    std::string nextId();

    TempDir folder_;
    std::string config_;
    int objects_ = 0;
};

}  // namespace testsupport
