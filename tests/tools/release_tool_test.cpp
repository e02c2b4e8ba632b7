// The release engineer's tool: manifests of release folders, envelopes, and its refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/json.h"
#include "platform/sha256.h"
#include "support/support.h"

namespace {

using platform::Json;
using testsupport::Outcome;
using testsupport::TempDir;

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
    Json expected = {{"product", "velmora-panel"},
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
                       {{"path", "b.txt"}, {"sha256", digestOf("bee")}, {"bytes", 3}}}}};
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

}  // namespace
