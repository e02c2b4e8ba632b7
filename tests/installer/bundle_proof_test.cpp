// The build's proof of the installer bundle's payload: the real shipped_build.cmake, run with the
// built verifier, ditto and codesign on payloads made here, refuses a payload the installer
// would refuse (removing it and the build folder's archive and digest file, writing no
// constants) and writes the constants, the guide and the release identity from a payload it
// proves. The archiving, make_archive.cmake, leaves no archive or digest file when it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "support/codesign_fixture.h"
#include "support/release_fixture.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using releasetest::Release;
using testsupport::CodeSigningAuthority;
using testsupport::Outcome;
using testsupport::SigningState;
using testsupport::TempDir;

const std::string kBundleSources = VELMORA_BUNDLE_SOURCES;
const std::string kPayloadSetting = "/releases/velmora-panel.zip";
const std::string kRefusal = "Installer bundle not made: VELMORA_PAYLOAD " + kPayloadSetting + " ";
const std::string kVerifierRefuses =
    "is refused by the bundle's verifier (with the build's VELMORA_RELEASE_PUBLIC_KEY and "
    "VELMORA_CODESIGN_ANCHOR): Release verification failed: invalid(\"";

// A scratch build folder: the payload, and the files the script writes.
class BundleProof {
  public:
    std::string payload() const { return dir_ / "payload.zip"; }
    std::string out() const { return dir_ / "shipped_build.cpp"; }
    std::string guide() const { return dir_ / "Huong_dan_cai_dat.html"; }
    std::string identity() const { return dir_ / "release_identity.cmake"; }
    // What an earlier build left in the build folder (here the scratch folder itself).
    std::string archive() const { return dir_ / "Velmora Installer-1.1.6.zip"; }
    std::string digest() const { return dir_ / "Velmora Installer.zip.sha256"; }

    // The archive and digest file of an earlier release, as a build that shipped it left them.
    void leaveEarlierArchive() const {
        testsupport::writeFile(archive(), "the archive of 1.1.6");
        testsupport::writeFile(digest(), "0000  Velmora Installer-1.1.6.zip\n");
    }

    // Packs `release` as the payload as `velmora-release payload` does, without its proof.
    void pack(const Release& release) const {
        releasetest::packWithoutCheck(release.root(), release.envelopePath(), payload());
    }

    // Runs the script as the bundle's build does, with the built programs as the bundled ones;
    // `developmentSigningUntrusted` as for a build that signs the bundle's programs with the
    // development identity under a production anchor.
    Outcome prove(bool developmentSigningUntrusted = false) const {
        return testsupport::run(
            {{VELMORA_CMAKE, "-DPAYLOAD=" + payload(), "-DPAYLOAD_SETTING=" + kPayloadSetting,
              std::string("-DVERIFIER=") + VELMORA_VERIFY,
              std::string("-DDITTO_BUNDLED=") + VELMORA_DITTO,
              std::string("-DCODESIGN_BUNDLED=") + VELMORA_CODESIGN_TOOL,
              "-DWORK=" + (dir_ / "proof"),
              "-DTEMPLATE=" + kBundleSources + "/shipped_build.cpp.in",
              "-DGUIDE_TEMPLATE=" + kBundleSources + "/Huong_dan_cai_dat.html", "-DOUT=" + out(),
              "-DGUIDE=" + guide(), "-DIDENTITY=" + identity(), "-DARCHIVES=" + dir_.path(),
              std::string("-DDEVELOPMENT_SIGNING_UNTRUSTED=") +
                  (developmentSigningUntrusted ? "ON" : "OFF"),
              "-P", kBundleSources + "/shipped_build.cmake"}});
    }

    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
};

// Makes `release` a customer release of DEVTEAM001 at `version` whose helper, the built
// velmora-helper, is left in `state`.
void makeCustomer(Release& release, SigningState state, const std::string& version = "1.1.7") {
    CodeSigningAuthority authority;
    authority.prepare(release.file("native/velmora-helper"), testsupport::readFile(VELMORA_HELPER),
                      state);
    release.inventory({"--version", version, "--channel", "customer", "--team", "DEVTEAM001"});
    release.sign();
}

// The line of standard error that starts with "Installer bundle not made: ", or "".
std::string refusalLine(const std::string& errors) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Installer bundle not made: ", 0) == 0) return line;
    }
    return "";
}

struct Refusal {
    const char* name;
    std::function<void(const BundleProof&)> make;  // writes the payload
    std::string reason;                            // what the line holds after the payload's name
    bool developmentSigningUntrusted = false;      // the build's setting, as prove() takes it
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

const Refusal kRefusals[] = {
    {"SignedWithAnotherKey",
     [](const BundleProof& proof) {
         Release release;
         std::string key = proof.dir() / "other-release-key.pem";
         Outcome made = testsupport::run({{VELMORA_OPENSSL, "genpkey", "-algorithm", "RSA",
                                           "-pkeyopt", "rsa_keygen_bits:3072", "-out", key}});
         if (made.status != 0) throw std::runtime_error("genpkey failed: " + made.err);
         release.sign(release.manifest.dump(), key);
         proof.pack(release);
     },
     kVerifierRefuses + "Invalid release envelope/trust root\")"},
    {"FileChangedAfterSigning",
     [](const BundleProof& proof) {
         Release release;
         release.write("js/app.js", "console.log('changed');\n");
         proof.pack(release);
     },
     kVerifierRefuses + "Release file modified: js/app.js\")"},
    {"CustomerHelperOfAnotherTeam",
     [](const BundleProof& proof) {
         Release release;
         makeCustomer(release, SigningState::kOtherTeam);
         proof.pack(release);
     },
     kVerifierRefuses + "Unsigned/replaced/wrong-team executable\")"},
    {"CustomerHelperUnsigned",
     [](const BundleProof& proof) {
         Release release;
         makeCustomer(release, SigningState::kUnsigned);
         proof.pack(release);
     },
     kVerifierRefuses + "Unsigned/replaced/wrong-team executable\")"},
    // An "assisted" release gets no code-signature check from the verifier; the bundle's
    // codesign still refuses its unsigned helper.
    {"AssistedHelperUnsigned", [](const BundleProof& proof) { proof.pack(Release()); },
     "has a helper whose code signature the bundle's codesign refuses: codesign: "},
    // The panel's helper would answer every request of the installed release with
    // "Incomplete runtime inventory".
    {"ReleaseWithoutHostScript",
     [](const BundleProof& proof) {
         Release release;
         release.drop("host/bootstrap.jsx");
         release.sign();
         proof.pack(release);
     },
     "lists no host/bootstrap.jsx in its inventory, which the panel's helper requires of every "
     "installation (it would answer every request with \"Incomplete runtime inventory\"): add "
     "the file to the release folder, then make, sign and pack the release again"},
    // The verifier would refuse it for its own signature, under the development identity the
    // anchor does not trust; the line names the settings to add, before the verifier runs.
    {"CustomerReleaseWithDevelopmentSignedPrograms",
     [](const BundleProof& proof) {
         Release release;
         makeCustomer(release, SigningState::kDeveloperId);
         proof.pack(release);
     },
     "is a customer release, but the bundle's programs would be signed with the development "
     "identity, which the production VELMORA_CODESIGN_ANCHOR does not trust: set "
     "VELMORA_SIGNING_KEY and VELMORA_SIGNING_CERTS to the team's Developer ID key and "
     "certificate chain",
     true},
    {"NotAZip",
     [](const BundleProof& proof) {
         testsupport::writeFile(proof.payload(), "PK but not a zip archive\n");
     },
     "cannot be unpacked: ditto: "},
    {"ExtensionWithoutEnvelope",
     [](const BundleProof& proof) {
         testsupport::writeFile(proof.payload(),
                                zipfixture::zipOf({{"extension/", S_IFDIR | 0755},
                                                   {"extension/index.html", S_IFREG | 0644, "x"}}));
     },
     "is not an installer payload: "},
    {"EnvelopeWithoutExtensionFolder",
     [](const BundleProof& proof) {
         Release release;
         testsupport::writeFile(
             proof.payload(),
             zipfixture::zipOf({{"VelmoraPanel.release.json", S_IFREG | 0644,
                                 testsupport::readFile(release.envelopePath())},
                                {"extension", S_IFREG | 0644, "a file, not a folder"}}));
     },
     "is not an installer payload: "},
    {"EnvelopeIsAFolder",
     [](const BundleProof& proof) {
         testsupport::writeFile(proof.payload(),
                                zipfixture::zipOf({{"VelmoraPanel.release.json/", S_IFDIR | 0755},
                                                   {"extension/", S_IFDIR | 0755}}));
     },
     "is not an installer payload: "},
};

class BundleRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(BundleRefusals, StopTheBuildWithTheReasonAndLeaveNothingShippable) {
    BundleProof proof;
    GetParam().make(proof);
    ASSERT_TRUE(fs::exists(proof.payload()));
    proof.leaveEarlierArchive();

    Outcome outcome = proof.prove(GetParam().developmentSigningUntrusted);
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(refusalLine(outcome.err).rfind(kRefusal + GetParam().reason, 0), 0u) << outcome.err;
    EXPECT_FALSE(fs::exists(proof.payload()));
    for (const std::string& written :
         {proof.out(), proof.guide(), proof.identity(), proof.archive(), proof.digest()}) {
        EXPECT_FALSE(fs::exists(written)) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedBuild, BundleRefusals, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

TEST(BundleProof, WritesTheConstantsGuideAndIdentityOfACustomerRelease) {
    BundleProof proof;
    Release release;
    makeCustomer(release, SigningState::kDeveloperId, "2.4.1");
    proof.pack(release);
    std::string packed = testsupport::readFile(proof.payload());

    Outcome outcome = proof.prove();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(refusalLine(outcome.err), "");
    std::string constants = testsupport::readFile(proof.out());
    for (const char* value : {"\"2.4.1\",", "\"customer\",", "\"DEVTEAM001\","}) {
        EXPECT_NE(constants.find(value), std::string::npos) << value << "\n" << constants;
    }
    EXPECT_NE(testsupport::readFile(proof.guide()).find("Velmora Panel 2.4.1 "), std::string::npos);
    EXPECT_EQ(testsupport::readFile(proof.identity()),
              "set(RELEASE_VERSION \"2.4.1\")\nset(CHANNEL \"customer\")\n");
    EXPECT_EQ(testsupport::readFile(proof.payload()), packed);
}

// An archiving that fails (here: the bundle is not there) leaves neither the archive of an
// earlier build nor a digest file that would still check.
TEST(BundleArchive, AFailureLeavesNoArchiveOrDigest) {
    BundleProof proof;
    proof.leaveEarlierArchive();
    testsupport::writeFile(proof.identity(),
                           "set(RELEASE_VERSION \"1.1.7\")\nset(CHANNEL \"assisted\")\n");
    Outcome outcome = testsupport::run(
        {{VELMORA_CMAKE, std::string("-DRELEASE_TOOL=") + VELMORA_RELEASE_TOOL,
          "-DBUNDLE=" + (proof.dir() / "Velmora Installer.app"), "-DIDENTITY=" + proof.identity(),
          "-DDIGEST=" + proof.digest(), "-P", kBundleSources + "/make_archive.cmake"}});
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.err.find("The installer bundle could not be archived: "), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(proof.archive()));
    EXPECT_FALSE(fs::exists(proof.digest()));
    EXPECT_FALSE(fs::exists(proof.dir() / "Velmora Installer-1.1.7.zip"));
}

}  // namespace
