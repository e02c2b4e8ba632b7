// Signing with keys on a PKCS#11 token (SoftHSM2): a customer release whose helper and manifest
// are signed on the token passes the unchanged checks, and a token's refusals are one line each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/softhsm_fixture.h"

namespace token_test {
namespace {

using testsupport::Outcome;
using testsupport::SoftToken;

const std::string kDevKeys = VELMORA_DEV_KEYS;

class TokenSigning : public ::testing::Test {
  protected:
    Outcome runWithToken(std::vector<std::string> argv) {
        return testsupport::run({argv, "", token.env()});
    }

    // `velmora-release sign` of the payload file with the key, and a PIN file when not empty.
    Outcome sign(const std::string& key, const std::string& pinFile) {
        std::vector<std::string> argv = {
            VELMORA_RELEASE_TOOL, "sign", "--payload", payload, "--key", key};
        if (!pinFile.empty()) argv.insert(argv.end(), {"--pin-file", pinFile});
        return runWithToken(argv);
    }

    testsupport::TempDir dir;
    SoftToken token;
    std::string payload = dir / "payload.json";
};

// A customer release made as the release engineer makes it, every signature made on the token:
// the helper with the token's Developer ID key and the chain read from the token, the manifest
// with the development release key put on the token. The unchanged `codesign --verify` and
// verifier accept it, and the envelope is byte for byte the one the key's PEM file signs.
TEST_F(TokenSigning, ReleaseSignedOnTheTokenVerifies) {
    token.importPrivateKey("release", kDevKeys + "/release-private.pem");
    testsupport::SigningIdentity developerId = token.developerId("developer-id");
    std::string root = dir / "VelmoraPanel";
    std::string helper = root + "/native/velmora-helper";
    testsupport::writeFile(helper, "#!/bin/sh\nexit 0\n");
    testsupport::writeFile(root + "/host/bootstrap.jsx", "// bootstrap\n");
    Outcome signedHelper =
        runWithToken({VELMORA_CODESIGN_TOOL, "--sign", developerId.key, "--pin-file",
                      token.pinFile(), "--certs", developerId.chain, helper});
    ASSERT_EQ(signedHelper.status, 0) << signedHelper.err;
    Outcome strict = testsupport::run(
        {{VELMORA_CODESIGN_TOOL, "--verify", "--strict", "--all-architectures", helper}});
    EXPECT_EQ(strict.status, 0) << strict.err;
    Outcome manifest =
        testsupport::run({{VELMORA_RELEASE_TOOL, "manifest", "--root", root, "--version", "1.2.0",
                           "--channel", "customer", "--team", "DEVTEAM001"}});
    ASSERT_EQ(manifest.status, 0) << manifest.err;
    testsupport::writeFile(payload, manifest.out);
    Outcome envelope = sign(token.uri("release", "private"), token.pinFile());
    ASSERT_EQ(envelope.status, 0) << envelope.err;
    testsupport::writeFile(dir / "VelmoraPanel.release.json", envelope.out);
    Outcome verified =
        testsupport::run({{VELMORA_VERIFY, dir / "VelmoraPanel.release.json", root,
                           "--require-channel", "customer", "--require-team", "DEVTEAM001"}});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(envelope.out, sign(kDevKeys + "/release-private.pem", "").out);
}

// A release key generated on the token signs an envelope that its exported public half proves.
TEST_F(TokenSigning, KeyGeneratedOnTheTokenSigns) {
    token.generateRsaKey("release-2027", 3072);
    testsupport::writeFile(payload, "{\"version\":\"1.2.0\"}");
    Outcome envelope = sign(token.uri("release-2027", "private"), token.pinFile());
    ASSERT_EQ(envelope.status, 0) << envelope.err;
    testsupport::writeFile(dir / "envelope.json", envelope.out);
    Outcome inspected = testsupport::run({{VELMORA_RELEASE_TOOL, "inspect", dir / "envelope.json",
                                           "--key", token.publicKey("release-2027")}});
    EXPECT_EQ(inspected.status, 0) << inspected.err;
    EXPECT_NE(inspected.out.find("signature: verified with --key"), std::string::npos)
        << inspected.out;
}

// What the token or the command line refuses, one line each and status 1, the PIN never
// printed; a wrong PIN is tried once, so that the right one still works after it.
TEST_F(TokenSigning, RefusalsAreOneLine) {
    token.generateRsaKey("release", 3072);
    testsupport::writeFile(payload, "{\"version\":\"1.2.0\"}");
    std::string key = token.uri("release", "private");
    std::string wrongPin = token.pinFile("0000");
    std::string path = "pkcs11:token=Velmora%20Test;object=";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // after "sign --payload FILE"
        std::string error;                   // after "velmora-release: "
    };
    const std::vector<Case> cases = {
        {"wrong PIN",
         {"--key", key, "--pin-file", wrongPin},
         path + "release;type=private: PIN incorrect"},
        {"missing object",
         {"--key", token.uri("release-1999", "private"), "--pin-file", token.pinFile()},
         path + "release-1999;type=private: not found: no token matches the URI, or the token "
                "holds no such object"},
        {"another token",
         {"--key", "pkcs11:token=Other;object=release?module-path=" SOFTHSM2_MODULE, "--pin-file",
          token.pinFile()},
         "pkcs11:token=Other;object=release: not found: no token matches the URI, or the token "
         "holds no such object"},
        {"missing module",
         {"--key", path + "release?module-path=" + dir / "missing.so", "--pin-file",
          token.pinFile()},
         "PKCS#11 module " + dir / "missing.so" + ": No such file or directory"},
        {"no PIN file and no PIN pad",
         {"--key", key},
         path + "release;type=private: the token has no PIN pad and asks for a PIN: give "
                "--pin-file FILE"},
        {"PIN in the URI",
         {"--key", path + "release?pin-value=4711"},
         path + "release: the URI's query may hold module-path alone; a PIN comes from "
                "--pin-file FILE, never from the command line"},
        {"PIN on the command line", {"--key", key, "--pin", "4711"}, "unknown option --pin"},
    };
    // After a load that fails, the pkcs11 engine (libp11) leaves method tables it made unfreed
    // at exit, inside the library where no code of ours can free them: leak checking, on for
    // every run that signs, is off for these.
    std::map<std::string, std::string> env = token.env();
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(sanitizerOptions ? sanitizerOptions : "") + ":detect_leaks=0";
    for (const Case& c : cases) {
        std::vector<std::string> argv = {VELMORA_RELEASE_TOOL, "sign", "--payload", payload};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        Outcome outcome = testsupport::run({argv, "", env});
        EXPECT_EQ(outcome.status, 1) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.err, "velmora-release: " + c.error + "\n") << c.name;
    }
    EXPECT_EQ(sign(key, token.pinFile()).status, 0) << "the PIN is locked after one wrong try";
}

}  // namespace
}  // namespace token_test
