// Code-signing fixtures: certificates issued under the build's development code-signing CA,
// and files left in each signing state that the signature checks must tell apart. Signing
// runs the built `codesign` tool; certificates are issued with the openssl program.
#pragma once

#include <optional>
#include <string>

#include "support.h"

namespace testsupport {

// PEM files to sign with: a private key, and the signer's certificate followed by its issuers.
struct SigningIdentity {
    std::string key;
    std::string chain;
};

// Who issues a test leaf.
enum class Issuer {
    kDeveloperIdIntermediate,    // the development Developer ID intermediate
    kIntermediateWithoutMarker,  // a new intermediate under the development root, no marker
    kLookAlikeRoot,              // a Developer ID intermediate under a new root that bears the
                                 // development root's name (the chain carries that root)
    kSelf,                       // nobody: a self-signed leaf, as an ad hoc signature
};

struct LeafOptions {
    std::string team = "DEVTEAM001";  // the subject's organisational unit
    bool developerIdMarker = true;    // 1.2.840.113635.100.6.1.13 on the leaf
    bool codeSigningUsage = true;     // extended key usage codeSigning, else serverAuth
    Issuer issuer = Issuer::kDeveloperIdIntermediate;
};

enum class SigningState {
    kDeveloperId,                // the build's Developer ID Application leaf of DEVTEAM001
    kOtherTeam,                  // a Developer ID Application leaf of OTHERTEAM1
    kWithoutDeveloperIdMarker,   // a DEVTEAM001 leaf without the Developer ID marker
    kIntermediateWithoutMarker,  // a DEVTEAM001 Developer ID leaf under an unmarked intermediate
    kLookAlikeRoot,              // a DEVTEAM001 Developer ID chain under a look-alike root
    kAdHoc,                      // a self-signed DEVTEAM001 leaf with the marker
    kUnsigned,
    kChangedAfterSigning,  // kDeveloperId, then the first content byte changed
    kBytesAfterTrailer,    // kDeveloperId, then one byte appended
    kTruncatedSignature,   // kDeveloperId with the CMS cut short by its last byte
};

class CodeSigningAuthority {
  public:
    // The build's Developer ID Application leaf of team DEVTEAM001 and its chain.
    static SigningIdentity developerId();

    // A new leaf and whatever new issuers it needs; keys live as long as this object.
    SigningIdentity issue(const LeafOptions& options);

    // Writes `content` (not empty) to `file` and leaves the file in `state`.
    void prepare(const std::string& file, const std::string& content, SigningState state);

  private:
    struct Issued {
        std::string certificate;
        std::string key;
    };
    // One `openssl req -x509` with the extension section; `marker` is an extra extension.
    Issued certificate(const std::string& section, const std::string& subject, const Issued* issuer,
                       const char* marker);
    // The certificate that signs a leaf of `issuer`, none for a self-signed one. `carried`
    // receives the issuers' certificates that the chain file holds after the leaf.
    std::optional<Issued> issuerOf(Issuer issuer, std::string& carried);
    SigningIdentity identityFor(SigningState state);

    TempDir folder_;
    int issued_ = 0;
};

// Signs `file` with the identity as `codesign --sign` does, with the tool's own code in this
// process; throws when it fails.
void signWith(const SigningIdentity& identity, const std::string& file);

}  // namespace testsupport
