// The compiled form of a requirement and its evaluation against a signer's chain. Internal
// to the code signing layer.
#pragma once

#include <openssl/x509.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codesign/codesign.h"
#include "platform/openssl_owned.h"

namespace platform::codesign {

using OwnedX509 = OpenSslOwned<X509>;

// The certificates a requirement's slots refer to: 0 is the signer's certificate, then each
// issuer in turn. `anchored` is true only when this chain verified to the built-in anchor.
struct SignerChain {
    std::vector<OwnedX509> certificates;
    bool anchored = false;
};

// The slot of the chain's last certificate (`root`, `anchor`).
inline constexpr std::size_t kRootSlot = std::numeric_limits<std::size_t>::max();

struct Requirement::Node {
    enum class Kind { kAnd, kOr, kNot, kAnchorAppleGeneric, kSubjectOU, kFieldExists };

    Kind kind;
    std::unique_ptr<Node> left;   // operand of not, and, or
    std::unique_ptr<Node> right;  // second operand of and, or
    std::size_t slot = 0;         // certificate clauses
    std::string value;            // the OU text, or the DER content bytes of the field's OID
};

bool holds(const Requirement::Node& node, const SignerChain& chain);

// The one organisational unit the certificate's subject names, as UTF-8; nullopt when it
// names none or several.
std::optional<std::string> subjectOU(X509* certificate);

}  // namespace platform::codesign
