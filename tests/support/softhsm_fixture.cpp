/*
 * Drives the command-line tools of SoftHSM2, OpenSC and OpenSSL to fill a software token with keys
 * and certificates. The constructor must finish first, since the calls that touch the token find
 * it through the configuration file it writes. Objects are then addressed by label, in the tool
 * calls as well as in the URIs handed to tests. Keys and certificates pass between the tools as
 * DER or PEM files in the fixture's folder, and a tool that fails raises an exception carrying its
 * output.
 */
#include "softhsm_fixture.h"

#include <openssl/x509v3.h>

#include <stdexcept>

#include "platform/private_key.h"

namespace testsupport {
namespace {

const std::string kCodesignKeys = VELMORA_CODESIGN_KEYS;
constexpr const char* kDeveloperIdMarker = "1.2.840.113635.100.6.1.13 = ASN1:NULL";

// Standard output of the call; throws when it fails.
std::string succeed(const Invocation& call) {
    Outcome outcome = run(call);
    if (outcome.status != 0) {
        throw std::runtime_error(call.argv[0] + " failed: " + outcome.err + outcome.out);
    }
    return outcome.out;
}

// The subject key identifier of the first certificate of a PEM file, in hex.
std::string subjectKeyId(const std::string& pem) {
    auto chain = platform::loadCertificateChain(pem);
    const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(sk_X509_value(chain.get(), 0));
    if (!id) throw std::runtime_error(pem + ": no subject key identifier");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < ASN1_STRING_length(id); ++i) {
        unsigned char byte = ASN1_STRING_get0_data(id)[i];
        // High half first: the byte 0x3f adds "3" and then "f".
        hex += {kDigits[byte >> 4], kDigits[byte & 0xf]};
    }
    return hex;
}

}  // namespace

SoftToken::SoftToken() : config_(folder_ / "softhsm2.conf") {
    // Written for its folder: `writeFile` creates missing parents, so the token directory named in
    // the configuration exists before softhsm2-util starts.
    writeFile(folder_ / "tokens/.keep", "");
    writeFile(config_, "directories.tokendir = " + folder_ / "tokens" +
                           "\nobjectstore.backend = file\nlog.level = ERROR\n");
    // `--free` takes a slot that holds no initialised token yet. The label set here is the one
    // `tool` and `uri` look for.
    succeed({{"softhsm2-util", "--init-token", "--free", "--label", kLabel, "--pin", kPin,
              "--so-pin", "12345678"},
             "",
             env()});
}

std::string SoftToken::uri(const std::string& object, const std::string& type) const {
    // The space of kLabel is percent-encoded as %20. The object label is inserted as it is, so it
    // must need no encoding in a URI.
    return "pkcs11:token=Velmora%20Test;object=" + object + ";type=" + type +
           "?module-path=" SOFTHSM2_MODULE;
}

std::string SoftToken::pinFile(const std::string& pin) {
    // The counter gives each PIN file a name of its own, so an earlier file stays intact when a
    // test asks for another PIN.
    std::string path = folder_ / ("pin-" + nextId());
    writeFile(path, pin + "\n");
    return path;
}

void SoftToken::tool(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {"pkcs11-tool", "--module", SOFTHSM2_MODULE, "--token-label",
                                     kLabel,        "--login",  "--pin",         kPin};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    succeed({argv, "", env()});
}

std::string SoftToken::nextId() {
    char id[8];
    // Two hexadecimal digits, the form pkcs11-tool takes for `--id`: the first call gives "01",
    // the tenth "0a". PIN files draw on the same counter, so object ids may have gaps.
    std::snprintf(id, sizeof id, "%02x", ++objects_);
    return id;
}

void SoftToken::generateRsaKey(const std::string& label, int bits) {
    tool({"--keypairgen", "--key-type", "rsa:" + std::to_string(bits), "--label", label, "--id",
          nextId(), "--sensitive"});
}

void SoftToken::importPrivateKey(const std::string& label, const std::string& pem) {
    std::string der = folder_ / (label + "-private.der");
    // The key is converted first because pkcs11-tool is given the object as DER, while callers
    // hold PEM.
    succeed({{VELMORA_OPENSSL, "pkey", "-in", pem, "-outform", "DER", "-out", der}});
    tool({"--write-object", der, "--type", "privkey", "--label", label, "--id", nextId(),
          "--sensitive", "--usage-sign"});
}

std::string SoftToken::publicKey(const std::string& label) {
    std::string der = folder_ / (label + "-public.der");
    std::string pem = folder_ / (label + "-public.pem");
    tool({"--read-object", "--type", "pubkey", "--label", label, "--output-file", der});
    succeed({{VELMORA_OPENSSL, "pkey", "-pubin", "-inform", "DER", "-in", der, "-out", pem}});
    return pem;
}

void SoftToken::importCertificate(const std::string& label, const std::string& pem,
                                  const std::string& id) {
    std::string der = folder_ / (label + "-certificate.der");
    succeed({{VELMORA_OPENSSL, "x509", "-in", pem, "-outform", "DER", "-out", der}});
    tool({"--write-object", der, "--type", "cert", "--label", label, "--id", id});
}

SigningIdentity SoftToken::developerId(const std::string& label) {
    generateRsaKey(label, 2048);
    std::string extensions = folder_ / "leaf.ext";
    std::string leafSection = readFile(kCodesignKeys + "/openssl.cnf");
    // Cuts the configuration down to its `[leaf]` section, which ends at the first blank line, so
    // that the marker line added next still belongs to that section. A configuration without
    // `[leaf]` makes `substr` throw.
    leafSection = leafSection.substr(leafSection.find("[leaf]"));
    writeFile(extensions,
              leafSection.substr(0, leafSection.find("\n\n")) + "\n" + kDeveloperIdMarker + "\n");
    std::string leaf = folder_ / (label + ".pem");
    // `-force_pubkey` puts the token's public key into the certificate and the intermediate's key
    // signs it, so the leaf's private key is not needed here and stays on the token.
    succeed({{VELMORA_OPENSSL, "x509", "-new", "-subj",
              "/CN=Developer ID Application: Test (DEVTEAM001)/OU=DEVTEAM001/O=Test",
              "-force_pubkey", publicKey(label), "-CA", kCodesignKeys + "/intermediate.pem",
              "-CAkey", kCodesignKeys + "/intermediate-key.pem", "-extfile", extensions,
              "-extensions", "leaf", "-days", "3650", "-out", leaf}});
    importCertificate(label, leaf, nextId());
    std::string intermediate = kCodesignKeys + "/intermediate.pem";
    importCertificate(label + "-issuer", intermediate, subjectKeyId(intermediate));
    // Key and leaf share one label; the type in the URI tells them apart.
    return {uri(label, "private"), uri(label, "cert")};
}

}  // namespace testsupport
