/*
 * Produces signed test files and the certificates behind them, for good and bad signature cases
 * alike. prepare() writes the content, picks an identity for the requested state, signs the file
 * in place and then damages it where the state asks for that. Identities are either the ready-made
 * PEM files under kKeys or newly issued ones, for which issuerOf() settles the issuer before
 * certificate() makes the leaf. A failing openssl run surfaces as an exception from mustRun().
 */
#include "codesign_fixture.h"

#include <stdexcept>

#include "platform/codesign/signature_format.h"
#include "platform/crypto_library.h"
#include "tools/codesign/sign.h"

namespace testsupport {
namespace {

const std::string kKeys = VELMORA_CODESIGN_KEYS;
// Written as `OID=value`, the form that `openssl req -addext` takes.
constexpr const char* kLeafMarker = "1.2.840.113635.100.6.1.13=ASN1:NULL";
constexpr const char* kIntermediateMarker = "1.2.840.113635.100.6.2.6=ASN1:NULL";
// Standard output of the program; throws when it fails.
std::string mustRun(const std::vector<std::string>& argv) {
    Outcome outcome = run({argv});
    if (outcome.status != 0) throw std::runtime_error(argv[0] + " failed: " + outcome.err);
    return outcome.out;
}

// The development root's name, as `openssl req -subj` takes it.
std::string rootSubject() {
    std::string line = mustRun({VELMORA_OPENSSL, "x509", "-in", kKeys + "/root.pem", "-noout",
                                "-subject", "-nameopt", "compat"});
    // Drops the label before the first slash and the line end: `subject=/O=Test/CN=Root` gives
    // `/O=Test/CN=Root`, 15 characters from index 8.
    return line.substr(line.find('/'), line.find('\n') - line.find('/'));
}

std::string leafSubject(const std::string& team) {
    // Slashes separate the fields of the name, so `team` must not contain one.
    return "/CN=Developer ID Application: Test (" + team + ")/OU=" + team + "/O=Test";
}

// Leaves a file signed with the Developer ID leaf in one of the damaged states.
void damage(const std::string& file, SigningState state) {
    std::string bytes = readFile(file);
    // Flipping a bit changes the byte whatever it was, e.g. 0x61 becomes 0x60; storing a fixed
    // value might leave it as it is.
    if (state == SigningState::kChangedAfterSigning) bytes[0] ^= 1;
    if (state == SigningState::kBytesAfterTrailer) bytes += '\0';
    if (state == SigningState::kTruncatedSignature) {
        // Only the CMS loses a byte: the content is kept and the signature block is built anew
        // around the shorter CMS. Chopping the file's end would cut into the block itself instead.
        auto parts = platform::codesign::splitSignedFile(bytes);
        std::string_view cms = parts->cms.substr(0, parts->cms.size() - 1);
        bytes = std::string(parts->content) + platform::codesign::signatureBlock(cms);
    }
    writeFile(file, bytes);
}

}  // namespace

SigningIdentity CodeSigningAuthority::developerId() {
    return {kKeys + "/leaf-key.pem", kKeys + "/leaf-chain.pem"};
}

CodeSigningAuthority::Issued CodeSigningAuthority::certificate(const std::string& section,
                                                               const std::string& subject,
                                                               const Issued* issuer,
                                                               const char* marker) {
    // The counter keeps the files of successive calls apart: the first call writes issued-1.pem
    // and issued-1-key.pem.
    std::string name = folder_ / ("issued-" + std::to_string(++issued_));
    Issued made{name + ".pem", name + "-key.pem"};
    std::vector<std::string> argv = {VELMORA_OPENSSL, "req", "-x509"};
    argv.insert(argv.end(), {"-config", kKeys + "/openssl.cnf", "-extensions", section});
    argv.insert(argv.end(), {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc"});
    argv.insert(argv.end(), {"-subj", subject, "-days", "3650"});
    argv.insert(argv.end(), {"-keyout", made.key, "-out", made.certificate});
    // Without these arguments `-x509` signs the certificate with its own new key, which is how
    // roots and ad hoc leaves are made.
    if (issuer) argv.insert(argv.end(), {"-CA", issuer->certificate, "-CAkey", issuer->key});
    if (marker) argv.insert(argv.end(), {"-addext", marker});
    mustRun(argv);
    return made;
}

std::optional<CodeSigningAuthority::Issued> CodeSigningAuthority::issuerOf(Issuer issuer,
                                                                           std::string& carried) {
    Issued root{kKeys + "/root.pem", kKeys + "/root-key.pem"};
    // Stays as it is for kDeveloperIdIntermediate; the other issuing cases replace it.
    Issued made{kKeys + "/intermediate.pem", kKeys + "/intermediate-key.pem"};
    switch (issuer) {
        case Issuer::kSelf:
            return std::nullopt;
        case Issuer::kDeveloperIdIntermediate:
            break;
        case Issuer::kIntermediateWithoutMarker:
            made = certificate("intermediate", "/O=Test/CN=Test Intermediate", &root, nullptr);
            break;
        case Issuer::kLookAlikeRoot:
            // Same subject as the development root but a new key, so the two can be told apart by
            // key or signature, not by name.
            root = certificate("root", rootSubject(), nullptr, nullptr);
            made = certificate("intermediate", "/O=Test/CN=Test Developer ID", &root,
                               kIntermediateMarker);
            carried = readFile(root.certificate);
            break;
    }
    // Puts the leaf's direct issuer first. For the look-alike case the result is intermediate,
    // then root; otherwise it is the intermediate alone, without the development root.
    carried = readFile(made.certificate) + carried;
    return made;
}

SigningIdentity CodeSigningAuthority::issue(const LeafOptions& options) {
    std::string carried;
    std::optional<Issued> issuer = issuerOf(options.issuer, carried);
    Issued leaf =
        certificate(options.codeSigningUsage ? "leaf" : "server_leaf", leafSubject(options.team),
                    issuer ? &*issuer : nullptr, options.developerIdMarker ? kLeafMarker : nullptr);
    // On a new object the look-alike case issues root, intermediate and leaf as 1, 2 and 3, so the
    // chain is issued-3.pem.chain.
    std::string chain = leaf.certificate + ".chain";
    writeFile(chain, readFile(leaf.certificate) + carried);
    return {leaf.key, chain};
}

SigningIdentity CodeSigningAuthority::identityFor(SigningState state) {
    switch (state) {
        case SigningState::kOtherTeam:
            return issue({.team = "OTHERTEAM1"});
        case SigningState::kWithoutDeveloperIdMarker:
            return issue({.developerIdMarker = false});
        case SigningState::kIntermediateWithoutMarker:
            return issue({.issuer = Issuer::kIntermediateWithoutMarker});
        case SigningState::kLookAlikeRoot:
            return issue({.issuer = Issuer::kLookAlikeRoot});
        case SigningState::kAdHoc:
            return issue({.issuer = Issuer::kSelf});
        default:
            // Covers kDeveloperId and the states that damage() makes, which thus differ from a
            // good file only by the damage.
            return developerId();
    }
}

void CodeSigningAuthority::prepare(const std::string& file, const std::string& content,
                                   SigningState state) {
    writeFile(file, content);
    if (state == SigningState::kUnsigned) return;
    signWith(identityFor(state), file);
    // Must follow signing, or the signature would be made over the altered bytes.
    damage(file, state);
}

void signWith(const SigningIdentity& identity, const std::string& file) {
    platform::initCryptoLibrary();
    codesign_tool::signFile({{identity.key}, identity.chain}, file);
}

}  // namespace testsupport
