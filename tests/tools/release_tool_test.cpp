// The release engineer's tool: manifests of release folders, envelopes, the mistakes it
// refuses before a release travels to be signed, and what `inspect` shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/json.h"
#include "platform/sha256.h"
#include "support/codesign_fixture.h"
#include "support/release_fixture.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace {

using platform::Json;
using releasetest::Release;
using testsupport::CodeSigningAuthority;
using testsupport::Outcome;
using testsupport::SigningState;
using testsupport::TempDir;

const std::string kHelper = "native/velmora-helper";

Outcome tool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {VELMORA_RELEASE_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::run({argv});
}

std::string developmentKey() {
    return std::string(VELMORA_DEV_KEYS) + "/release-private.pem";
}

std::string digestOf(const std::string& text) {
    return platform::hexLower(platform::sha256(text));
}

TEST(ReleaseTool, InventoriesEveryFileSortedByPath) {
    TempDir dir;
    CodeSigningAuthority().prepare(dir / "root/native/velmora-helper", "helper\n",
                                   SigningState::kDeveloperId);
    const std::string helper = testsupport::readFile(dir / "root/native/velmora-helper");
    testsupport::writeFile(dir / "root/host/bootstrap.jsx", "host");
    testsupport::writeFile(dir / "root/b.txt", "bee");
    testsupport::writeFile(dir / "root/a/z.js", "");
    testsupport::writeFile(dir / "root/A.html", "capital");
    testsupport::writeFile(dir / "root/.hidden", "h");
    std::filesystem::create_directories(dir / "root/empty");

    Outcome made = tool({"manifest", "--root", dir / "root", "--version", "1.1.7", "--channel",
                         "assisted", "--team", "ABCDE12345"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    ASSERT_EQ(made.out.back(), '\n');
    Json expected = {
        {"product", "velmora-panel"},
        {"kind", "release-manifest"},
        {"version", "1.1.7"},
        {"channel", "assisted"},
        {"helper_version", "2.0.0"},
        {"helper_abi", 2},
        {"apple_team_id", "ABCDE12345"},
        {"files",
         {{{"path", ".hidden"}, {"sha256", digestOf("h")}, {"bytes", 1}},
          {{"path", "A.html"}, {"sha256", digestOf("capital")}, {"bytes", 7}},
          {{"path", "a/z.js"}, {"sha256", digestOf("")}, {"bytes", 0}},
          {{"path", "b.txt"}, {"sha256", digestOf("bee")}, {"bytes", 3}},
          {{"path", "host/bootstrap.jsx"}, {"sha256", digestOf("host")}, {"bytes", 4}},
          {{"path", kHelper}, {"sha256", digestOf(helper)}, {"bytes", helper.size()}}}}};
    EXPECT_EQ(made.out, expected.dump() + "\n");

    Outcome legacy = tool({"manifest", "--root", dir / "root", "--version", "1.1.4", "--channel",
                           "internal", "--legacy"});
    Json manifest = Json::parse(legacy.out);
    EXPECT_FALSE(manifest.contains("helper_version"));
    EXPECT_FALSE(manifest.contains("helper_abi"));
    EXPECT_FALSE(manifest.contains("apple_team_id"));
}

TEST(ReleaseTool, SignsThePayloadTextExactly) {
    TempDir dir;
    const std::string payload = "not even JSON, \"quoted\" \xc3\xa9\n";
    testsupport::writeFile(dir / "payload", payload);
    Outcome signedDefault = tool({"sign", "--payload", dir / "payload", "--key", developmentKey()});
    ASSERT_EQ(signedDefault.status, 0) << signedDefault.err;
    Json envelope = Json::parse(signedDefault.out);
    EXPECT_EQ(envelope.size(), 4u);
    EXPECT_EQ(envelope["alg"], "RS256");
    EXPECT_EQ(envelope["payload_json"], payload);
    EXPECT_EQ(envelope["signature"].get<std::string>().size(), 512u);
    // The key id is the SHA-256 of the public half's SubjectPublicKeyInfo.
    Outcome der = testsupport::run({{VELMORA_OPENSSL, "pkey", "-pubin", "-in",
                                     VELMORA_RELEASE_PUBLIC_PEM, "-outform", "DER"}});
    EXPECT_EQ(envelope["key_id"], digestOf(der.out));

    Outcome forged = tool({"sign", "--payload", dir / "payload", "--key", developmentKey(),
                           "--key-id", std::string(64, 'f')});
    EXPECT_EQ(Json::parse(forged.out)["key_id"], std::string(64, 'f'));
}

TEST(ReleaseTool, RefusesBadInputWithOneLine) {
    TempDir dir;
    const std::string secret = "-----BEGIN PRIVATE KEY-----\nc2VjcmV0IGtleSBtYXRlcmlhbA==\n";
    testsupport::writeFile(dir / "broken-key.pem", secret);
    testsupport::writeFile(dir / "payload", "{}");
    testsupport::writeFile(dir / "root/a", "a");
    testsupport::writeFile(dir / "linked/a", "a");
    std::filesystem::create_symlink("a", dir / "linked/link");
    testsupport::writeFile(dir / "fifo-root/a", "a");
    ASSERT_EQ(::mkfifo((dir / "fifo-root/pipe").c_str(), 0600), 0);
    testsupport::writeFile(dir / "out/taken/file", "a folder where the payload should go");
    auto payload = [&](const std::string& root, const std::string& envelope,
                       const std::string& out) {
        return std::vector<std::string>{"payload", "--root", root, "--envelope",
                                        envelope,  "--out",  out};
    };
    const std::string out = dir / "out/payload.zip";

    const std::vector<std::vector<std::string>> cases = {
        {},
        {"publish"},
        {"manifest", "--root", dir / "root", "--version", "1.1.7"},
        {"manifest", "--root", dir / "root", "--version", "1.1.7", "--channel", "assisted", "-x"},
        {"manifest", "--root", dir / "root", "--version"},
        {"manifest", "--root", dir / "absent", "--version", "1.1.7", "--channel", "assisted"},
        {"manifest", "--root", dir / "linked", "--version", "1.1.7", "--channel", "assisted"},
        {"manifest", "--root", dir / "fifo-root", "--version", "1.1.7", "--channel", "assisted"},
        {"sign", "--payload", dir / "payload"},
        {"sign", "--payload", dir / "absent", "--key", developmentKey()},
        {"sign", "--payload", dir / "payload", "--key", dir / "absent.pem"},
        {"sign", "--payload", dir / "payload", "--key", dir / "broken-key.pem"},
        {"payload", "--root", dir / "root", "--envelope", dir / "payload"},
        payload(dir / "absent", dir / "payload", out),
        payload(dir / "linked", dir / "payload", out),
        payload(dir / "fifo-root", dir / "payload", out),
        payload(dir / "root", dir / "absent", out),
        payload(dir / "root", dir / "root", out),
        payload(dir / "root", dir / "payload", dir / "absent/payload.zip"),
        payload(dir / "root", dir / "payload", dir / "out/taken"),
    };
    for (const auto& arguments : cases) {
        Outcome outcome = tool(arguments);
        std::string shown = arguments.empty() ? "(none)" : arguments[0];
        EXPECT_EQ(outcome.status, 1) << shown;
        EXPECT_EQ(outcome.out, "") << shown;
        EXPECT_EQ(outcome.err.rfind("velmora-release: ", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_EQ(outcome.err.find("c2VjcmV0"), std::string::npos) << outcome.err;
    }
    // A refused payload leaves nothing behind, not even a partial file.
    std::vector<std::filesystem::path> left(std::filesystem::directory_iterator(dir / "out"), {});
    EXPECT_EQ(left, std::vector<std::filesystem::path>{dir / "out/taken"});
}

// Every tool answers "--help" alone with its usage and "--version" alone with its name and the
// build's version, on standard output; either word among others is no such answer.
TEST(ReleaseTool, EveryToolAnswersHelpAndVersion) {
    struct Program {
        std::string path;
        std::string usageStart;
        std::vector<std::string> notAlone;  // "--help" or "--version" among other arguments
    };
    const Program programs[] = {
        {VELMORA_RELEASE_TOOL, "usage: velmora-release ", {"manifest", "--help"}},
        {VELMORA_CODESIGN_TOOL, "usage: codesign ", {"--version", "--help"}},
        {VELMORA_DITTO, "usage: ditto ", {"-x", "-k", "--version", "--help"}},
        {VELMORA_VERIFY, "Usage: velmora-release-verify ", {"--envelope-only", "--version"}},
    };
    for (const Program& program : programs) {
        std::string name = std::filesystem::path(program.path).filename();
        Outcome help = testsupport::run({{program.path, "--help"}});
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_EQ(help.err, "") << name;
        EXPECT_EQ(help.out.rfind(program.usageStart, 0), 0u) << help.out;
        EXPECT_EQ(help.out.find('\n'), help.out.size() - 1) << help.out;

        Outcome version = testsupport::run({{program.path, "--version"}});
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.err, "") << name;
        EXPECT_EQ(version.out, name + " " + VELMORA_VERSION + "\n");

        std::vector<std::string> argv = {program.path};
        argv.insert(argv.end(), program.notAlone.begin(), program.notAlone.end());
        Outcome notAlone = testsupport::run({argv});
        EXPECT_EQ(notAlone.status, 1) << name;
        EXPECT_EQ(notAlone.out, "") << name;
    }
}

// A release folder holding the runtime files the helper requires, its helper left in `state`.
std::string releaseFolder(const TempDir& dir, const std::string& name, SigningState state) {
    std::string root = dir / name;
    testsupport::writeFile(root + "/index.html", "<html></html>\n");
    testsupport::writeFile(root + "/host/bootstrap.jsx", "// host\n");
    CodeSigningAuthority().prepare(root + "/" + kHelper, "helper binary\n", state);
    return root;
}

std::vector<std::string> manifestOf(const std::string& root, const std::string& version,
                                    const std::string& channel,
                                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"manifest", "--root",    root,   "--version",
                                          version,    "--channel", channel};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// `payload` of `release` into `out`, which holds "earlier" beforehand.
std::vector<std::string> payloadOf(const Release& release, const std::string& out) {
    testsupport::writeFile(out, "earlier");
    return {"payload", "--root", release.root(), "--envelope", release.envelopePath(),
            "--out",   out};
}

TEST(ReleaseTool, RefusesEachReleaseEngineerMistakeInOneLine) {
    TempDir dir;
    const std::string keys = VELMORA_CODESIGN_KEYS;
    const std::string signedRoot = releaseFolder(dir, "signed", SigningState::kDeveloperId);
    const std::string noBootstrap = releaseFolder(dir, "no-bootstrap", SigningState::kDeveloperId);
    std::filesystem::remove(noBootstrap + "/host/bootstrap.jsx");
    const std::string bootstrapFolder = releaseFolder(dir, "folder", SigningState::kDeveloperId);
    std::filesystem::remove(bootstrapFolder + "/host/bootstrap.jsx");
    std::filesystem::create_directories(bootstrapFolder + "/host/bootstrap.jsx");
    const std::string noHelper = releaseFolder(dir, "no-helper", SigningState::kDeveloperId);
    std::filesystem::remove(noHelper + "/" + kHelper);
    testsupport::writeFile(dir / "not-a-certificate.pem", "-----BEGIN CERTIFICATE-----\n");
    auto folder = [&](SigningState state, const char* name) {
        return releaseFolder(dir, name, state);
    };

    // Releases for `payload`: the fixture's (assisted, development key), then changed.
    Release extraFile, changedFile, unknownKey, previousKey, customer;
    extraFile.write("extra.txt", "not in the inventory\n");
    changedFile.write("js/app.js", "console.log('changed');\n");
    unknownKey.sign(unknownKey.manifest.dump(), Release::unknownKey());
    previousKey.sign(previousKey.manifest.dump(), Release::previousKey());
    CodeSigningAuthority().prepare(customer.file(kHelper), "helper binary\n",
                                   SigningState::kDeveloperId);
    customer.inventory({"--version", "1.2.0", "--channel", "customer", "--team", "DEVTEAM001"});
    customer.sign();
    const std::string proof = "Release verification failed: invalid(\"";
    const std::string notCurrent =
        " is not a release envelope signed with this build's current release key "
        "(VELMORA_RELEASE_PUBLIC_KEY): " +
        proof + "Invalid release envelope/trust root\")";
    const std::string notMatching = "payload: the folder does not match the envelope: " + proof;

    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string line;  // the whole failure line without "velmora-release: ", or a part
    } cases[] = {
        {"two-number version", manifestOf(signedRoot, "1.0", "assisted"), 1,
         "--version 1.0: a release version is three numbers with no leading zeros, such as "
         "1.2.0"},
        {"leading v", manifestOf(signedRoot, "v1.0.1", "assisted"), 1, "--version v1.0.1: "},
        {"leading zero", manifestOf(signedRoot, "1.0.01", "assisted"), 1, "--version 1.0.01: "},
        {"pre-release", manifestOf(signedRoot, "1.0.1-beta", "assisted"), 1,
         "--version 1.0.1-beta: "},
        {"control character in version", manifestOf(signedRoot, "1.0.\x1b[2J", "assisted"), 1,
         "--version 1.0.\\x1B[2J: "},
        {"legacy of another version", manifestOf(signedRoot, "1.2.0", "internal", {"--legacy"}), 1,
         "--legacy with --version 1.2.0: a legacy manifest (without the helper's members) is "
         "release 1.1.4 alone; leave out --legacy"},
        {"legacy 1.1.4", manifestOf(signedRoot, "1.1.4", "internal", {"--legacy"}), 0, ""},
        {"channel in capitals", manifestOf(signedRoot, "1.2.0", "Customer"), 1,
         "--channel Customer: the channel is internal, customer or assisted, in lower case"},
        {"customer without team", manifestOf(signedRoot, "1.2.0", "customer"), 1,
         "--channel customer needs --team TEAM: the team whose Developer ID signs "
         "native/velmora-helper"},
        {"team in lower case",
         manifestOf(signedRoot, "1.2.0", "customer", {"--team", "luacafe042"}), 1,
         "--team luacafe042: a team is the 10 characters, A-Z and 0-9, of the Developer ID "
         "certificate's subject OU, such as DEVTEAM001"},
        {"malformed team of an assisted release",
         manifestOf(signedRoot, "1.2.0", "assisted", {"--team", "DEVTEAM01"}), 1,
         "--team DEVTEAM01: "},
        {"no host script", manifestOf(noBootstrap, "1.2.0", "assisted"), 1,
         "host/bootstrap.jsx is missing from --root " + noBootstrap +
             ": the helper refuses to run from a release without it; add it before making the "
             "manifest"},
        {"host script a folder", manifestOf(bootstrapFolder, "1.2.0", "assisted"), 1,
         "host/bootstrap.jsx in --root " + bootstrapFolder +
             " is not a regular file: the helper requires that file there"},
        {"no helper", manifestOf(noHelper, "1.2.0", "assisted"), 1,
         "native/velmora-helper is missing from --root " + noHelper},
        {"unsigned helper",
         manifestOf(folder(SigningState::kUnsigned, "unsigned"), "1.2.0", "internal"), 1,
         "native/velmora-helper carries no code signature: sign it with codesign --sign before "
         "making the manifest"},
        {"helper changed after signing",
         manifestOf(folder(SigningState::kChangedAfterSigning, "changed"), "1.2.0", "assisted"), 1,
         "native/velmora-helper carries a broken code signature (the file changed since it was "
         "signed): sign it again with codesign --sign before making the manifest"},
        {"helper of another team",
         manifestOf(folder(SigningState::kOtherTeam, "other-team"), "1.2.0", "customer",
                    {"--team", "DEVTEAM001"}),
         1,
         "native/velmora-helper is signed by team OTHERTEAM1, not --team DEVTEAM001: sign it with "
         "team DEVTEAM001's Developer ID identity"},
        {"helper of another team, given as the team",
         manifestOf(signedRoot, "1.2.0", "customer", {"--team", "OTHERTEAM1"}), 1,
         "native/velmora-helper is signed by team DEVTEAM001, not --team OTHERTEAM1"},
        {"helper under a look-alike root",
         manifestOf(folder(SigningState::kLookAlikeRoot, "look-alike"), "1.2.0", "customer",
                    {"--team", "DEVTEAM001"}),
         1,
         "native/velmora-helper does not chain to the code-signing anchor (the build's "
         "VELMORA_CODESIGN_ANCHOR): sign it with a Developer ID identity issued under that "
         "root, or name its root with --anchor ROOT.pem"},
        {"helper without the Developer ID marker",
         manifestOf(folder(SigningState::kWithoutDeveloperIdMarker, "no-marker"), "1.2.0",
                    "customer", {"--team", "DEVTEAM001"}),
         1,
         "native/velmora-helper is signed by team DEVTEAM001 without a Developer ID Application "
         "certificate"},
        {"another team's helper in an assisted release",
         manifestOf(folder(SigningState::kOtherTeam, "assisted-other"), "1.2.0", "assisted"), 0,
         ""},
        {"anchor given",
         manifestOf(signedRoot, "1.2.0", "customer",
                    {"--team", "DEVTEAM001", "--anchor", keys + "/root.pem"}),
         0, ""},
        {"another anchor given",
         manifestOf(signedRoot, "1.2.0", "customer",
                    {"--team", "DEVTEAM001", "--anchor", keys + "/intermediate.pem"}),
         1, "native/velmora-helper does not chain to the code-signing anchor (--anchor)"},
        {"anchor not a certificate",
         manifestOf(signedRoot, "1.2.0", "customer",
                    {"--team", "DEVTEAM001", "--anchor", dir / "not-a-certificate.pem"}),
         1, "--anchor " + (dir / "not-a-certificate.pem") + ": not a certificate in PEM form"},
        {"payload with an extra file", payloadOf(extraFile, dir / "extra.zip"), 1,
         notMatching + "Release inventory missing/unexpected files\") (extra.txt is not in the "
                       "inventory); pack the folder that was signed"},
        {"payload changed after signing", payloadOf(changedFile, dir / "changed.zip"), 1,
         notMatching + "Release file modified: js/app.js\"); pack the folder that was signed"},
        {"payload signed with an unknown key", payloadOf(unknownKey, dir / "unknown.zip"), 1,
         "payload: --envelope " + unknownKey.envelopePath() + notCurrent},
        {"payload signed with the previous key", payloadOf(previousKey, dir / "previous.zip"), 1,
         "payload: --envelope " + previousKey.envelopePath() + notCurrent},
        {"customer payload", payloadOf(customer, dir / "customer.zip"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = tool(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.status == 0) {
            EXPECT_EQ(outcome.err, "");
            continue;
        }
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("velmora-release: " + c.line, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        // A refused payload leaves the earlier file at --out as it was.
        if (c.arguments[0] == "payload") {
            EXPECT_EQ(testsupport::readFile(c.arguments[6]), "earlier");
        }
    }
    EXPECT_EQ(zipfixture::listZip(dir / "customer.zip").front().name, "VelmoraPanel.release.json");
}

// The value of the line "NAME: value" of `report`, or "(no line)".
std::string field(const std::string& report, const std::string& name) {
    std::size_t at = report.rfind(name + ": ", 0) == 0 ? 0 : report.find("\n" + name + ": ");
    if (at == std::string::npos) return "(no line)";
    std::size_t start = report.find(": ", at) + 2;
    return report.substr(start, report.find('\n', start) - start);
}

// An installer archive holding `payload` where the bundle keeps it.
std::string installerArchive(const TempDir& dir, const std::string& name,
                             const std::string& payload) {
    std::string archive = dir / name;
    testsupport::writeFile(
        archive,
        zipfixture::zipOf({{"Velmora Installer.app/Contents/Info.plist", 0100644, "<plist/>\n"},
                           {"Velmora Installer.app/Contents/Resources/payload.zip", 0100644,
                            testsupport::readFile(payload)}}));
    return archive;
}

TEST(ReleaseTool, InspectsEnvelopesPayloadsAndInstallerArchives) {
    TempDir dir;
    Release good;
    const std::string goodPayload = dir / "good-payload.zip";
    std::filesystem::copy_file(good.payload(), goodPayload);
    const std::string goodArchive = installerArchive(dir, "good-installer.zip", goodPayload);

    // Its signed payload edited afterwards: another version, with a terminal's escape sequence.
    Release doctored;
    Json envelope = doctored.envelope();
    std::string edited = envelope["payload_json"];
    edited.replace(edited.find("1.1.7"), 5, "9.9.9\\u001b]0;owned\\u0007");
    envelope["payload_json"] = edited;
    doctored.writeEnvelope(envelope);
    const std::string doctoredArchive =
        installerArchive(dir, "doctored-installer.zip", doctored.payload());
    Release unknown;
    unknown.sign(unknown.manifest.dump(), Release::unknownKey());
    Release previous;
    previous.sign(previous.manifest.dump(), Release::previousKey());
    testsupport::writeFile(dir / "not-json", "{\"key_id\":");
    testsupport::writeFile(dir / "no-payload.json", "{\"key_id\":\"00\"}");
    testsupport::writeFile(dir / "other.zip", zipfixture::zipOf({{"readme.txt", 0100644, "hi"}}));
    testsupport::writeFile(dir / "broken.zip", "PK\x03\x04 but nothing more");
    const std::string previousPublic =
        std::string(VELMORA_DEV_KEYS) + "/release-previous-public.pem";

    std::uint64_t bytes = 0;
    for (const Json& entry : good.manifest["files"]) bytes += entry["bytes"].get<std::uint64_t>();
    const std::string goodReport =
        "kind: envelope\nkey_id: " + good.envelope()["key_id"].get<std::string>() +
        "\nversion: 1.1.7\nchannel: assisted\nteam: (none)\n"
        "helper_version: 2.0.0\nhelper_abi: 2\nfiles: 5\nbytes: " +
        std::to_string(bytes) + "\nsignature: verified with the build's current release key\n";
    EXPECT_EQ(tool({"inspect", good.envelopePath()}).out, goodReport);

    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string kind;  // "" when nothing is shown
        std::string version;
        std::string signature;  // the line's value
        std::string error;      // a part of the failure line
    } cases[] = {
        {"payload",
         {"inspect", goodPayload},
         0,
         "payload",
         "1.1.7",
         "verified with the build's current release key"},
        {"installer archive",
         {"inspect", goodArchive},
         0,
         "installer archive",
         "1.1.7",
         "verified with the build's current release key"},
        {"with the public key",
         {"inspect", goodArchive, "--key", VELMORA_RELEASE_PUBLIC_PEM},
         0,
         "installer archive",
         "1.1.7",
         std::string("verified with --key ") + VELMORA_RELEASE_PUBLIC_PEM},
        {"with another public key",
         {"inspect", goodPayload, "--key", previousPublic},
         1,
         "payload",
         "1.1.7",
         "does not verify with --key " + previousPublic,
         "inspect: " + goodPayload + ": its signature does not verify with --key"},
        {"doctored envelope",
         {"inspect", doctored.envelopePath()},
         1,
         "envelope",
         "9.9.9\\x1B]0;owned\\x07",
         "does not verify with the build's current release key",
         "its signature does not verify with the build's current release key"},
        {"doctored installer archive",
         {"inspect", doctoredArchive},
         1,
         "installer archive",
         "9.9.9\\x1B]0;owned\\x07",
         "does not verify with the build's current release key",
         "its signature does not verify"},
        {"unknown key",
         {"inspect", unknown.envelopePath()},
         1,
         "envelope",
         "1.1.7",
         "key not trusted by this build",
         "its key_id names no release key this build trusts"},
        {"previous key",
         {"inspect", previous.envelopePath()},
         0,
         "envelope",
         "1.1.7",
         "verified with a previous release key of the build"},
        {"not JSON",
         {"inspect", dir / "not-json"},
         1,
         "",
         "",
         "",
         "the release envelope is not a JSON object"},
        {"no payload_json",
         {"inspect", dir / "no-payload.json"},
         1,
         "",
         "",
         "",
         "the release envelope has no payload_json text"},
        {"zip of something else",
         {"inspect", dir / "other.zip"},
         1,
         "",
         "",
         "",
         "neither a payload nor an installer archive"},
        {"damaged zip",
         {"inspect", dir / "broken.zip"},
         1,
         "",
         "",
         "",
         "not a readable zip archive"},
        {"missing file", {"inspect", dir / "absent.json"}, 1, "", "", "", "absent.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = tool(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.kind.empty()) {
            EXPECT_EQ(outcome.out, "");
        } else {
            EXPECT_EQ(field(outcome.out, "kind"), c.kind) << outcome.out;
            EXPECT_EQ(field(outcome.out, "version"), c.version) << outcome.out;
            EXPECT_EQ(field(outcome.out, "signature"), c.signature) << outcome.out;
        }
        if (c.status == 0) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
            EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos) << outcome.err;
        }
    }
}

}  // namespace
