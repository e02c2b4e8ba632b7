// The verifier binary end to end, on releases made with the release tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "support/release_fixture.h"

namespace releasetest {
namespace {

using testsupport::Outcome;

// Builds the whole expected standard output, the closing line feed included, so the tests compare
// it byte for byte. The values are inserted without JSON escaping, so they must be plain text.
std::string report(const std::string& version, const std::string& helper, int abi,
                   const std::string& channel, int files) {
    return "{\"ok\":true,\"version\":\"" + version + "\",\"helper_version\":\"" + helper +
           "\",\"helper_abi\":" + std::to_string(abi) + ",\"channel\":\"" + channel +
           "\",\"files\":" + std::to_string(files) + "}\n";
}

// Hands out a reference into `release.manifest`, so assigning through it edits the manifest
// itself; the change reaches the verifier only after the next sign(). The path is compared byte
// for byte, so a name must be given in the normal form in which it is listed. Adding entries to
// the list can leave an earlier reference dangling.
Json& entry(Release& release, const std::string& path) {
    for (auto& item : release.manifest["files"]) {
        if (item["path"] == path) return item;
    }
    throw std::runtime_error("no entry " + path);
}

TEST(Verify, AcceptsAnIntactRelease) {
    Release release;
    Outcome outcome = release.verify();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, report("1.1.7", "2.0.0", 2, "assisted", 5));
    EXPECT_EQ(outcome.err, "");

    // The same release named by relative paths, with the release's temporary folder as the working
    // folder. The root goes through ".." and ends in a slash, and the report must not differ for
    // it.
    Outcome relative = testsupport::run(
        {{VELMORA_VERIFY, "VelmoraPanel.release.json", "./VelmoraPanel/../VelmoraPanel/"},
         "",
         {},
         release.dir().path()});
    EXPECT_EQ(relative.out, outcome.out);
}

TEST(Verify, IgnoresOpenSslConfigurationFiles) {
    // A configuration that makes every algorithm fetch fail once it is loaded.
    Release release;
    std::string config = release.dir() / "openssl.cnf";
    // The named module does not exist, and config_diagnostics makes a failed load an error instead
    // of something OpenSSL passes over. A verifier that read the file named by OPENSSL_CONF could
    // therefore not print the normal report.
    testsupport::writeFile(config,
                           "config_diagnostics = 1\n"
                           "openssl_conf = init\n"
                           "[init]\nproviders = providers\n"
                           "[providers]\nforeign = foreign\n"
                           "[foreign]\nmodule = /nonexistent/foreign.so\nactivate = 1\n");
    Outcome outcome = testsupport::run(
        {{VELMORA_VERIFY, release.envelopePath(), release.root()}, "", {{"OPENSSL_CONF", config}}});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, report("1.1.7", "2.0.0", 2, "assisted", 5));
}

// One release the verifier must accept. `setup` changes a fresh release and has to sign again
// after touching the manifest; `report` is the full expected output; `arguments` may be left out,
// which means no requirement on channel or team.
struct Accepted {
    const char* name;
    std::function<void(Release&)> setup;
    std::string report;
    std::vector<std::string> arguments;
};

TEST(Verify, AcceptsEveryAllowedForm) {
    const Accepted cases[] = {
        {"legacy manifest",
         [](Release& r) {
             // The report must name helper 1.0.0 with ABI 1 for this release, where the other
             // cases give 2.0.0 and 2.
             r.inventory({"--version", "1.1.4", "--channel", "internal", "--legacy"});
             r.sign();
         },
         report("1.1.4", "1.0.0", 1, "internal", 5)},
        {"helper_abi written as 2.0 and as 2e0",
         [](Release& r) {
             std::string payload = r.manifest.dump();
             // The dumped text is edited and then signed as it stands, so the verifier sees
             // exactly this spelling of the number. The 14 characters replaced are the 12 of the
             // quoted name, the colon and the digit. If the text were not found, replace() would
             // throw, so the case cannot pass without its edit.
             payload.replace(payload.find("\"helper_abi\":2"), 14, "\"helper_abi\":2.0");
             r.sign(payload);
         },
         report("1.1.7", "2.0.0", 2, "assisted", 5)},
        {"archive of any type, bytes written as 12.0",
         [](Release& r) {
             r.manifest["archive"] = Json::array({1, "x"});
             r.manifest["version"] = "10.20.30";
             // index.html holds 14 bytes, "<html></html>" and a line feed. Written as a
             // floating-point number without a fraction the size still counts as a whole number,
             // unlike the 12.5 that is refused as malformed further down.
             entry(r, "index.html")["bytes"] = 14.0;
             r.sign();
         },
         report("10.20.30", "2.0.0", 2, "assisted", 5)},
        {"required channel and team that the manifest names",
         [](Release& r) {
             r.inventory({"--version", "0.0.0", "--channel", "internal", "--team", "ABCDE12345"});
             r.sign();
         },
         report("0.0.0", "2.0.0", 2, "internal", 5),
         {"--require-channel", "internal", "--require-team", "ABCDE12345"}},
        {"dotted names that are not dot pieces, empty folders",
         [](Release& r) {
             // Two files are added to the five of the fixture, which gives the 7 in the report.
             // The empty folders are neither counted nor treated as unexpected content.
             r.write("a/.b", "x");
             r.write("..a", "y");
             std::filesystem::create_directories(r.file("empty/inner"));
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             r.sign();
         },
         report("1.1.7", "2.0.0", 2, "assisted", 7)},
        {"manifest in composed form, file stored decomposed",
         [](Release& r) {
             // The file name is stored as "e" followed by U+0301, and after the inventory is made
             // the manifest's path is rewritten with the single character U+00E9. The two differ
             // in bytes, so the file is matched only if names are compared in a common normal
             // form. The entry has to be looked up by its stored spelling before it is renamed.
             r.write("js/cafe\u0301.js", "x");
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             entry(r, "js/cafe\u0301.js")["path"] = "js/caf\u00e9.js";
             r.sign();
         },
         report("1.1.7", "2.0.0", 2, "assisted", 6)},
        {"manifest in decomposed form, file stored composed",
         [](Release& r) {
             // The reverse direction, with a letter that carries two marks: U+1EC7 splits into
             // "e", U+0323 and U+0302, in that order. The folder name and the file name both
             // change, so a comparison that normalised only the last piece of the path would fail
             // here.
             r.write("Vi\u1ec7t/t\u1ec7p.txt", "x");
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             entry(r, "Vi\u1ec7t/t\u1ec7p.txt")["path"] = "Vie\u0323\u0302t/te\u0323\u0302p.txt";
             r.sign();
         },
         report("1.1.7", "2.0.0", 2, "assisted", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new release for each case keeps the edits of one from reaching the next.
        Release release;
        c.setup(release);
        Outcome outcome = release.verify(c.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, c.report);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(Verify, RefusesWrongCommandLines) {
    Release release;
    const std::string env = release.envelopePath(), root = release.root();
    // The expected usage text is one line; the adjacent literals are joined without a separator,
    // so each piece has to bring its own blank at the seam.
    const std::string usage =
        "Usage: velmora-release-verify [--accept-previous-keys] envelope.json extension-root "
        "[--require-channel customer --require-team TEAM] | velmora-release-verify "
        "--envelope-only [--accept-previous-keys] envelope.json "
        "[--require-channel customer --require-team TEAM]";
    const std::string only = "--envelope-only", previous = "--accept-previous-keys";
    const std::string badRequirement = "Invalid required release channel/team";
    // A wrong number of arguments, or a leading option that is repeated or out of place, gets the
    // usage line. With the right number, a wrong option name or value gets the requirement
    // message: the two requirements in swapped order still make six arguments, so that case is
    // `badRequirement`. In the last case envelope and root are both absent and the root is the one
    // reported.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, usage},
        {{env}, usage},
        {{env, root, "--require-channel"}, usage},
        {{env, root, "--require-channel", "assisted"}, usage},
        {{env, root, "--require-channel", "assisted", "--require-team"}, usage},
        {{env, root, "--require-channel", "assisted", "--require-team", "ABCDE12345", "x"}, usage},
        {{env, root, "--require-team", "ABCDE12345", "--require-channel", "assisted"},
         badRequirement},
        {{env, root, "--require-channel", "Customer", "--require-team", "ABCDE12345"},
         badRequirement},
        {{env, root, "--require-channel", "assisted", "--require-team", "ABCDE1234"},
         badRequirement},
        {{env, root, "--require-channel", "assisted", "--require-team", "abcde12345"},
         badRequirement},
        {{only}, usage},
        {{previous}, usage},
        {{only, previous}, usage},
        {{only, env, root}, usage},
        {{only, only, env}, usage},
        {{previous, previous, env, root}, usage},
        {{previous, only, previous, env}, usage},
        {{env, root, previous}, usage},
        {{env, previous, root}, usage},
        {{only, env, "--require-channel", "assisted", "--require-team"}, usage},
        {{only, env, "--require-team", "ABCDE12345", "--require-channel", "assisted"},
         badRequirement},
        {{"/nonexistent/envelope.json", "/nonexistent/root"}, "Missing release root"},
    };
    for (const auto& [arguments, message] : cases) {
        // The program itself comes first, so the empty argument list still starts the verifier and
        // tests it with no operands.
        std::vector<std::string> argv = {VELMORA_VERIFY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        expectRejected(testsupport::run({argv}), message);
    }
}

TEST(Verify, PassesPlatformErrorsThrough) {
    Release release;
    Outcome missing =
        testsupport::run({{VELMORA_VERIFY, release.dir() / "absent.json", release.root()}});
    expectPlatformError(missing, "No such file or directory");

    // The envelope now exists but ends in the middle of a member, so the failure comes from the
    // JSON parser and not from a rule of the verifier. Such errors are checked by a detail of
    // their text.
    testsupport::writeFile(release.envelopePath(), "{\"alg\":");
    expectPlatformError(release.verify(), "parse error");
}

// One release the verifier must refuse with `message`. A `setup` that means to reach a rule behind
// the signature check has to sign its manifest again; otherwise the signature fails first.
struct Refused {
    const char* name;
    std::function<void(Release&)> setup;
    std::string message;
    std::vector<std::string> arguments;
};

// Makes a release for each case, applies the setup and only then runs the verifier, so the cases
// do not depend on their order. The trace names the case, since many of them share one message.
void runRefusals(const std::vector<Refused>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Release release;
        c.setup(release);
        expectRejected(release.verify(c.arguments), c.message);
    }
}

// Wraps an edit of the envelope into a setup for the tables. The envelope is written back without
// signing, so a changed payload keeps its old signature. `edit` is captured by value because the
// returned function runs long after this call has ended.
std::function<void(Release&)> editEnvelope(std::function<void(Json&)> edit) {
    return [edit](Release& r) {
        Json envelope = r.envelope();
        edit(envelope);
        r.writeEnvelope(envelope);
    };
}

// Signs the manifest with a key the build does not trust, under the trusted key's id.
void signedWithAnUnknownKeyUnderTheTrustedId(Release& r) {
    // The current envelope is read before sign() replaces it, since its key id is needed
    // afterwards. With that id put back, the key lookup succeeds and the refusal has to come from
    // the signature check; under the unknown key's own id the envelope would be refused before
    // that.
    Json trusted = r.envelope();
    r.sign(r.manifest.dump(), Release::unknownKey());
    Json forged = r.envelope();
    forged["key_id"] = trusted["key_id"];
    r.writeEnvelope(forged);
}

// The counterpart of editEnvelope for the manifest: the edited manifest is signed again, so the
// signature holds and the refusal comes from a rule about the manifest's content. Leaving out
// sign() would turn each of these cases into a signature mismatch.
std::function<void(Release&)> editManifest(std::function<void(Json&)> edit) {
    return [edit](Release& r) {
        edit(r.manifest);
        r.sign();
    };
}

TEST(Verify, RefusesMalformedEnvelopes) {
    const std::string bad = "Invalid release envelope/trust root";
    runRefusals({
        {"array at the top",
         [](Release& r) {
             // The wrapped envelope is valid in itself, so the only thing wrong is that the top
             // value is an array.
             Json wrapped = Json::array({r.envelope()});
             testsupport::writeFile(r.envelopePath(), wrapped.dump());
         },
         bad},
        {"fifth member", editEnvelope([](Json& e) { e["extra"] = 1; }), bad},
        {"alg missing", editEnvelope([](Json& e) { e.erase("alg"); }), bad},
        {"alg in lower case", editEnvelope([](Json& e) { e["alg"] = "rs256"; }), bad},
        {"alg not text", editEnvelope([](Json& e) { e["alg"] = 256; }), bad},
        {"key id in upper case", editEnvelope([](Json& e) {
             // The id still names the same digest, but the key lookup wants the exact lower-case
             // text, as the byte routine tests also require of the key table.
             std::string id = e["key_id"];
             for (char& c : id) c = static_cast<char>(std::toupper(c));
             e["key_id"] = id;
         }),
         bad},
        {"key id of another key", editEnvelope([](Json& e) { e["key_id"] = std::string(64, 'a'); }),
         bad},
        {"payload not text", editEnvelope([](Json& e) { e["payload_json"] = Json::object(); }),
         bad},
        {"signature not text", editEnvelope([](Json& e) { e["signature"] = nullptr; }), bad},
    });
}

TEST(Verify, EnvelopeSizeLimitIsEightMebibytes) {
    Release release;
    std::string text = release.envelope().dump();
    constexpr std::size_t kLimit = 8388608;
    // Blanks after a JSON value are allowed, so the padding changes the size of the file and
    // nothing else. Exactly 8,388,608 bytes pass and one more is refused. The envelope must be
    // shorter than the limit, or the unsigned subtraction would wrap around.
    testsupport::writeFile(release.envelopePath(), text + std::string(kLimit - text.size(), ' '));
    EXPECT_EQ(release.verify().status, 0);
    testsupport::writeFile(release.envelopePath(),
                           text + std::string(kLimit + 1 - text.size(), ' '));
    expectRejected(release.verify(), "Invalid release envelope/trust root");
}

// Encodes without padding, so that signatures of a wrong length can be given in the correct form.
// The 383 bytes below become 511 characters and the 385 bytes become 514, both canonical, so the
// refusal is about the signature and not its encoding.
std::string base64url(const std::string& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::size_t bits = 0, buffer = 0;
    for (unsigned char byte : bytes) {
        buffer = buffer << 8 | byte;
        // `bits` counts the low bits of `buffer` not yet written, and each pass writes the top six
        // of them. For the single byte 0x01 it writes the value 0, "A", and keeps 2 bits. Older
        // bits stay in `buffer`, and the mask with 63 cuts them off.
        for (bits += 8; bits >= 6; bits -= 6) text.push_back(alphabet[buffer >> (bits - 6) & 63]);
    }
    // The remaining 2 or 4 bits are moved to the top of a last character and filled up with zeros,
    // which is what the canonical form asks for. The byte 0x01 leaves 01, which becomes 010000, or
    // 16, so the result is "AQ". Input in multiples of three bytes leaves nothing over.
    if (bits > 0) text.push_back(alphabet[buffer << (6 - bits) & 63]);
    return text;
}

TEST(Verify, RefusesBadSignatures) {
    const std::string mismatch = "Release manifest signature mismatch";
    // The first cases fail on the text of the signature, the later ones on its value. A signature
    // of 384 bytes is 512 characters, so one "A" more makes 513, a multiple of four plus one,
    // which no byte string encodes to. The signature "AB" is also far too short for the key, yet
    // it is refused for its form.
    runRefusals({
        {"empty", editEnvelope([](Json& e) { e["signature"] = ""; }), "Invalid signature encoding"},
        {"standard alphabet", editEnvelope([](Json& e) {
             // Four characters are put in front, so the length keeps its remainder modulo four and
             // only the "+" and "/" of the standard alphabet are wrong.
             e["signature"] = std::string("AB+/").append(e["signature"].get<std::string>());
         }),
         "Invalid signature encoding"},
        {"padding",
         editEnvelope([](Json& e) { e["signature"] = e["signature"].get<std::string>() + "=="; }),
         "Invalid signature encoding"},
        {"line break",
         editEnvelope([](Json& e) { e["signature"] = e["signature"].get<std::string>() + "\n"; }),
         "Invalid signature encoding"},
        {"length 4k+1",
         editEnvelope([](Json& e) { e["signature"] = e["signature"].get<std::string>() + "A"; }),
         "Noncanonical signature"},
        {"unused bits set", editEnvelope([](Json& e) { e["signature"] = "AB"; }),
         "Noncanonical signature"},
        {"payload changed by one blank", editEnvelope([](Json& e) {
             // The added blank leaves the payload the same JSON value. The case holds the verifier
             // to checking the signature over the exact text and not over the parsed manifest.
             e["payload_json"] = e["payload_json"].get<std::string>() + " ";
         }),
         mismatch},
        {"signature of another payload",
         [](Release& r) {
             // The first envelope has to be read before the manifest is signed again. Payload and
             // signature then both come from the right key, but from two different signings.
             Json other = r.envelope();
             r.manifest["version"] = "1.1.8";
             r.sign();
             Json envelope = r.envelope();
             envelope["payload_json"] = other["payload_json"];
             r.writeEnvelope(envelope);
         },
         mismatch},
        {"383 bytes",
         editEnvelope([](Json& e) { e["signature"] = base64url(std::string(383, '\x01')); }),
         mismatch},
        {"385 bytes",
         editEnvelope([](Json& e) { e["signature"] = base64url(std::string(385, '\x01')); }),
         mismatch},
        {"signed with another key", signedWithAnUnknownKeyUnderTheTrustedId, mismatch},
    });
}

TEST(Verify, RefusesManifestsOutsideTheFormat) {
    const std::string bad = "Invalid release purpose/inventory";
    const std::string abi = "Unsupported helper ABI";
    // Structure, names, version, channel and file list share one message, while the two helper
    // members have their own. The last cases check the channel and the team, once against the
    // command line and once against what a customer release must name.
    runRefusals({
        {"array payload", [](Release& r) { r.sign("[1]"); }, bad},
        {"extra member", editManifest([](Json& m) { m["notes"] = "x"; }), bad},
        {"product", editManifest([](Json& m) { m["product"] = "velmora"; }), bad},
        {"kind missing", editManifest([](Json& m) { m.erase("kind"); }), bad},
        {"version 1.2", editManifest([](Json& m) { m["version"] = "1.2"; }), bad},
        {"version 01.2.3", editManifest([](Json& m) { m["version"] = "01.2.3"; }), bad},
        {"version with pre-release", editManifest([](Json& m) { m["version"] = "1.2.3-beta.1"; }),
         bad},
        {"version with blank", editManifest([](Json& m) { m["version"] = "1.2.3 "; }), bad},
        {"version not text", editManifest([](Json& m) { m["version"] = 1; }), bad},
        {"channel Customer", editManifest([](Json& m) { m["channel"] = "Customer"; }), bad},
        {"files empty", editManifest([](Json& m) { m["files"] = Json::array(); }), bad},
        {"files holding a text", editManifest([](Json& m) { m["files"].push_back("x"); }), bad},
        {"files not an array", editManifest([](Json& m) { m["files"] = Json::object(); }), bad},
        {"20,001 entries", editManifest([](Json& m) {
             // The copies all repeat one path, but the number of entries is what gets reported,
             // not the duplicates. One entry fewer is the limit: a release of 20,000 files passes
             // in the test further down.
             Json files = Json::array();
             for (int i = 0; i < 20001; ++i) files.push_back(m["files"][0]);
             m["files"] = files;
         }),
         bad},
        {"helper_abi text", editManifest([](Json& m) { m["helper_abi"] = "2"; }), abi},
        {"helper_abi true", editManifest([](Json& m) { m["helper_abi"] = true; }), abi},
        {"helper_abi 3", editManifest([](Json& m) { m["helper_abi"] = 3; }), abi},
        {"helper_abi 2.5", editManifest([](Json& m) { m["helper_abi"] = 2.5; }), abi},
        {"helper_version 2.0.1", editManifest([](Json& m) { m["helper_version"] = "2.0.1"; }), abi},
        {"1.1.4 with only helper_abi", editManifest([](Json& m) {
             // Only one of the two helper members is left. An old version number does not excuse
             // half a pair.
             m["version"] = "1.1.4";
             m.erase("helper_version");
         }),
         abi},
        {"1.1.5 without helper members", editManifest([](Json& m) {
             // The version right after the 1.1.4 used by the accepted legacy release; here leaving
             // out both helper members is refused.
             m["version"] = "1.1.5";
             m.erase("helper_version");
             m.erase("helper_abi");
         }),
         abi},
        {"required channel differs",
         [](Release&) {},
         "Wrong required release channel",
         {"--require-channel", "customer", "--require-team", "ABCDE12345"}},
        {"required team missing",
         [](Release&) {},
         "Wrong required Apple team",
         {"--require-channel", "assisted", "--require-team", "ABCDE12345"}},
        {"required team differs",
         editManifest([](Json& m) { m["apple_team_id"] = "ABCDE12346"; }),
         "Wrong required Apple team",
         {"--require-channel", "assisted", "--require-team", "ABCDE12345"}},
        {"customer without team", editManifest([](Json& m) { m["channel"] = "customer"; }),
         "Missing Apple team"},
        {"customer with team not text", editManifest([](Json& m) {
             // A team that is not text is reported just like one that is absent.
             m["channel"] = "customer";
             m["apple_team_id"] = 12345;
         }),
         "Missing Apple team"},
    });
}

TEST(Verify, ManifestSyntaxErrorIsThePlatformError) {
    Release release;
    // The broken text is signed as it is, so the envelope and its signature hold, and the error
    // has to come from parsing the manifest inside.
    release.sign("{\"product\":");
    expectPlatformError(release.verify(), "parse error");
}

TEST(Verify, RefusesMalformedInventoryEntries) {
    const std::string malformed = "Malformed inventory entry";
    const std::string unsafe = "Unsafe release path";
    // Narrows editManifest to the first inventory entry, so a case states only what it changes
    // there. The manifest is signed again by the wrapped function.
    auto first = [](std::function<void(Json&)> edit) {
        return editManifest([edit](Json& m) { edit(m["files"][0]); });
    };
    // A wrong member count or a wrong type makes the entry malformed; a path that is text but
    // breaks the path rule is unsafe. The same number 1 is refused as a type error for both
    // `sha256` and `path`, while the empty path, being text, falls under the path rule.
    runRefusals({
        {"fourth member", first([](Json& e) { e["mode"] = 493; }), malformed},
        {"member missing", first([](Json& e) { e.erase("sha256"); }), malformed},
        {"bytes 12.5", first([](Json& e) { e["bytes"] = 12.5; }), malformed},
        {"bytes -1", first([](Json& e) { e["bytes"] = -1; }), malformed},
        {"bytes true", first([](Json& e) { e["bytes"] = true; }), malformed},
        {"bytes text", first([](Json& e) { e["bytes"] = "12"; }), malformed},
        {"sha256 number", first([](Json& e) { e["sha256"] = 1; }), malformed},
        {"path number", first([](Json& e) { e["path"] = 1; }), malformed},
        {"empty path", first([](Json& e) { e["path"] = ""; }), unsafe},
        {"absolute path", first([](Json& e) { e["path"] = "/etc/passwd"; }), unsafe},
        {"trailing slash", first([](Json& e) { e["path"] = "js/"; }), unsafe},
        {"double slash", first([](Json& e) { e["path"] = "js//app.js"; }), unsafe},
        {"dot piece", first([](Json& e) { e["path"] = "./index.html"; }), unsafe},
        {"inner dot piece", first([](Json& e) { e["path"] = "js/./app.js"; }), unsafe},
        {"parent piece", first([](Json& e) { e["path"] = "js/../index.html"; }), unsafe},
        {"backslash", first([](Json& e) { e["path"] = "js\\app.js"; }), unsafe},
        {"repeated path", editManifest([](Json& m) { m["files"].push_back(m["files"][1]); }),
         "Duplicate release path"},
        {"repeated path in the other normal form",
         [](Release& r) {
             r.write("caf\u00e9.txt", "x");
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             // Takes a copy and not a reference: the listed entry must keep its composed name, and
             // only the copy gets the decomposed one. The two paths differ in bytes, so they count
             // as duplicates only when they are compared in a common normal form.
             Json copy = entry(r, "caf\u00e9.txt");
             copy["path"] = "cafe\u0301.txt";
             r.manifest["files"].push_back(copy);
             r.sign();
         },
         "Duplicate release path"},
    });
}

using Spoil = std::function<void(Release&, const std::string& path)>;

// Thirty small files behind a large one; after signing, the small file b/f12 is spoiled by
// `first` and b/f14 by `second`. The first in inventory order must be the one reported,
// however the hashing of the files is shared out.
std::function<void(Release&)> behindALargeFile(Spoil first, Spoil second) {
    // Returns a setup that holds its own copies of both functions, since it runs after this call
    // has ended. The inventory is signed before the files are spoiled, so the manifest describes
    // the tree as it was.
    return [=](Release& r) {
        // 32 << 20 is 33,554,432 bytes, 32 MiB. Hashing this file takes far longer than hashing
        // the small ones, so with the work shared out, a later file's failure is likely to be
        // known first.
        r.write("a/large", std::string(32 << 20, 'x'));
        // Counting from 10 to 39 gives thirty names with two digits each, so their order as text
        // is also their order as numbers and b/f12 stands before b/f14.
        for (int i = 10; i < 40; ++i) r.write("b/f" + std::to_string(i), "small file");
        r.inventory({"--version", "1.1.7", "--channel", "assisted"});
        r.sign();
        first(r, "b/f12");
        second(r, "b/f14");
    };
}

// The new text has the same 10 bytes in length as "small file", so the size still matches and only
// hashing the content shows the change.
void editFile(Release& r, const std::string& path) {
    r.write(path, "SMALL FILE");
}

void removeFile(Release& r, const std::string& path) {
    std::filesystem::remove(r.file(path));
}

// The file has to go first, because create_directory does not replace an existing file.
void replaceByFolder(Release& r, const std::string& path) {
    removeFile(r, path);
    std::filesystem::create_directory(r.file(path));
}

TEST(Verify, ComparesTheTreeWithTheInventory) {
    const std::string unexpected = "Release inventory missing/unexpected files";
    // Most of these setups sign first and change the tree afterwards, so that the manifest is
    // authentic and the tree is what disagrees with it. The case "same size, other content" trades
    // one letter for a line feed: 6 + 6 + 2 bytes are again the 14 that are listed.
    runRefusals({
        {"one byte longer", [](Release& r) { r.write("index.html", "<html></html>\n\n"); },
         "Release file modified: index.html"},
        {"same size, other content", [](Release& r) { r.write("index.html", "<html></htm>\n\n"); },
         "Release file modified: index.html"},
        // The file is as listed but for its size: the size is compared on its own.
        {"listed size one more, digest matching", editManifest([](Json& m) {
             m["files"][0]["bytes"] = m["files"][0]["bytes"].get<std::int64_t>() + 1;
         }),
         "Release file modified: CSXS/manifest.xml"},
        {"digest in upper case", editManifest([](Json& m) {
             std::string digest = m["files"][0]["sha256"];
             // The digest keeps its value and changes only in letter case. It is compared as text
             // with the lower-case form, so the file counts as modified.
             for (char& c : digest) c = static_cast<char>(std::toupper(c));
             m["files"][0]["sha256"] = digest;
         }),
         "Release file modified: CSXS/manifest.xml"},
        {"entries checked in order",
         [](Release& r) {
             // The fifth entry is malformed and index.html no longer matches. The changed file is
             // the one reported, so an entry's form must not be checked ahead of the files listed
             // before it. With --envelope-only the same kind of pair gives the malformed entry
             // instead.
             r.manifest["files"][4]["extra"] = 1;
             r.sign();
             r.write("index.html", "changed");
         },
         "Release file modified: index.html"},
        {"edited file before a missing one, behind a large file",
         behindALargeFile(editFile, removeFile), "Release file modified: b/f12"},
        {"edited file before a folder in place of a file, behind a large file",
         behindALargeFile(editFile, replaceByFolder), "Release file modified: b/f12"},
        {"listed path is a folder", editManifest([](Json& m) { m["files"][0]["path"] = "js"; }),
         "Nonregular release file"},
        {"listed path is a link to a matching file",
         [](Release& r) {
             // Reading through the link would give the listed size and digest, so the refusal
             // rests on the kind of the file alone. The unlisted real.html is a second fault, but
             // the listed path is reported first.
             std::filesystem::rename(r.file("index.html"), r.file("real.html"));
             std::filesystem::create_symlink("real.html", r.file("index.html"));
         },
         "Nonregular release file"},
        {"unlisted .DS_Store", [](Release& r) { r.write("js/.DS_Store", "x"); }, unexpected},
        {"unlisted META-INF file", [](Release& r) { r.write("META-INF/signatures.xml", "x"); },
         unexpected},
        {"the same name stored in both normal forms",
         [](Release& r) {
             // One spelling is listed and signed; the other is added afterwards as a second file.
             // Both have the same normal form, so a check that merely asked whether each name is
             // listed would let the second one through.
             r.write("caf\u00e9.txt", "x");
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             r.sign();
             r.write("cafe\u0301.txt", "x");
         },
         unexpected},
        {"unlisted link pointing inside",
         [](Release& r) { std::filesystem::create_symlink("index.html", r.file("js/alias.html")); },
         "Release contains symlink"},
        {"listed file reached through a linked folder",
         [](Release& r) {
             // The folder moves out of the release root, and a link takes its place. Every listed
             // path under js still opens with the right content, so comparing the listed files
             // finds nothing wrong and the link itself has to be noticed.
             std::filesystem::rename(r.file("js"), r.dir() / "outside-js");
             std::filesystem::create_symlink(r.dir() / "outside-js", r.file("js"));
         },
         "Release contains symlink"},
        {"helper not listed",
         [](Release& r) {
             // The helper is removed before the inventory is made, so the list and the tree agree.
             // What is missing is an entry that every release must have.
             std::filesystem::remove(r.file("native/velmora-helper"));
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             r.sign();
         },
         "Helper missing from inventory"},
        {"listed path with a quote",
         [](Release& r) {
             r.write("say \"hi\" it's.txt", "x");
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             r.sign();
             // The failure line must escape the file name: both kinds of quotation marks are
             // expected with a backslash in front of them.
             r.write("say \"hi\" it's.txt", "y");
         },
         "Release file modified: say \\\"hi\\\" it\\'s.txt"},
    });
}

TEST(Verify, MissingListedFileIsThePlatformError) {
    Release release;
    std::filesystem::remove(release.file("js/app.js"));
    expectPlatformError(release.verify(), "No such file or directory");

    // Before an edited file, behind a large file.
    Release later;
    // Builds the setup and applies it at once. The order is the reverse of the earlier cases, with
    // b/f12 missing and b/f14 edited, so the missing file has to win this time.
    behindALargeFile(removeFile, editFile)(later);
    expectPlatformError(later.verify(), "b/f12: No such file or directory");
}

// Runs the verifier as an unprivileged user on a release whose folder `unreadable` can be
// searched but not listed: its listed files open, the walk cannot read it.
Outcome verifyWithUnreadableFolder(const std::string& unreadable) {
    using std::filesystem::perms;
    Release release;
    // The other user has to pass through the temporary folder to reach the envelope and the root,
    // and search permission for others is enough for that.
    std::filesystem::permissions(release.dir().path(), perms::owner_all | perms::others_exec);
    // With search permission alone, a file whose name is known can be opened, while listing the
    // folder fails. An empty `unreadable` applies this to the release root itself.
    std::filesystem::permissions(release.file(unreadable), perms::others_exec);
    const testsupport::ReachableCopy verifier(VELMORA_VERIFY);
    // setpriv has to be started by root. Supplementary groups are cleared along with the user and
    // group ids, so that no group kept from root opens the folder after all.
    Outcome outcome =
        testsupport::run({{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                           verifier.path(), release.envelopePath(), release.root()}});
    std::filesystem::permissions(release.file(unreadable), perms::owner_all);
    return outcome;
}

TEST(Verify, UnreadableFoldersFailTheWalk) {
    // Root reads folders whatever their permissions are, so the test needs a second user, and only
    // root can switch to one.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the verifier as another user";
    // An unlisted file could hide in a folder the walk cannot list, so that folder fails the
    // check, although every listed file inside it can be opened.
    expectPlatformError(verifyWithUnreadableFolder("js"), "Permission denied");
    // The empty name stands for the release root. When the root itself cannot be read, the
    // verifier answers with its own message, where a folder below it gives the platform's error.
    expectRejected(verifyWithUnreadableFolder(""), "Cannot inspect release root");
}

TEST(Verify, TwentyThousandFilesPass) {
    Release release;
    // 19,995 files and the five of the fixture make 20,000, the largest number the verifier takes.
    // Each file holds its own number, so no two of the added files share a digest.
    for (int i = 0; i < 19995; ++i) release.write("many/f" + std::to_string(i), std::to_string(i));
    release.inventory({"--version", "1.1.7", "--channel", "assisted"});
    release.sign();
    Outcome outcome = release.verify();
    EXPECT_EQ(outcome.out, report("1.1.7", "2.0.0", 2, "assisted", 20000));
    EXPECT_EQ(outcome.err, "");
}

// The verifier run on `release` with `options` before the envelope, the release root after it
// unless `options` hold --envelope-only, then `extra`.
Outcome verifyWith(const Release& release, const std::vector<std::string>& options,
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {VELMORA_VERIFY};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(release.envelopePath());
    // The root may be passed only in the full check; next to --envelope-only it would be one
    // operand too many and would get the usage line.
    if (std::ranges::find(options, "--envelope-only") == options.end()) {
        argv.push_back(release.root());
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    return testsupport::run({argv});
}

using Expectation = std::function<void(const Outcome&)>;

// Makes the check for an accepted release: status 0, exactly this line on standard output and
// nothing on standard error. It captures a copy of the line, so it can be kept in a table and
// called later. Together with the next two functions it lets one table mix acceptance, refusal and
// platform errors.
Expectation reported(const std::string& line) {
    return [line](const Outcome& outcome) {
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, line);
        EXPECT_EQ(outcome.err, "");
    };
}

Expectation rejected(const std::string& message) {
    return [message](const Outcome& outcome) { expectRejected(outcome, message); };
}

Expectation platformError(const std::string& detail) {
    return [detail](const Outcome& outcome) { expectPlatformError(outcome, detail); };
}

// Unlike Accepted and Refused, a case here carries its own check, because the same table holds
// releases that pass and releases that fail. `arguments` go after the envelope.
struct EnvelopeOnlyCase {
    const char* name;
    std::function<void(Release&)> setup;
    Expectation expectation;
    std::vector<std::string> arguments;
};

// With --envelope-only the envelope and its manifest are checked as in the full check, and no
// file of the release folder is opened: whatever became of the folder, an authentic envelope
// with a valid manifest is reported, and a customer release's helper signature is not checked.
TEST(EnvelopeOnly, ProvesTheEnvelopeAndTheManifestAlone) {
    const std::string intact = report("1.1.7", "2.0.0", 2, "assisted", 5);
    const std::string bad = "Invalid release envelope/trust root";
    const EnvelopeOnlyCase cases[] = {
        {"intact", [](Release&) {}, reported(intact)},
        {"listed file changed, unlisted file and link added",
         [](Release& r) {
             // Each of these three changes makes the full check fail. Here the report must be the
             // one for the intact release, with the number of files taken from the manifest.
             r.write("index.html", "changed");
             r.write("js/.DS_Store", "x");
             std::filesystem::create_symlink("/etc/passwd", r.file("js/alias"));
         },
         reported(intact)},
        {"release folder missing", [](Release& r) { std::filesystem::remove_all(r.root()); },
         reported(intact)},
        {"a file in place of the release folder",
         [](Release& r) {
             // The path of the root exists but is no folder, so even a look at its type would tell
             // it from a release.
             std::filesystem::remove_all(r.root());
             testsupport::writeFile(r.root(), "not a folder");
         },
         reported(intact)},
        {"customer release with an unsigned helper, its channel and team required",
         [](Release& r) {
             // The team named here must equal the one required in the arguments below, or the case
             // would stop at the team check.
             r.inventory({"--version", "1.2.0", "--channel", "customer", "--team", "DEVTEAM001"});
             r.sign();
         },
         reported(report("1.2.0", "2.0.0", 2, "customer", 5)),
         {"--require-channel", "customer", "--require-team", "DEVTEAM001"}},
        {"payload changed by one blank", editEnvelope([](Json& e) {
             e["payload_json"] = e["payload_json"].get<std::string>() + " ";
         }),
         rejected("Release manifest signature mismatch")},
        {"signed with an unknown key",
         [](Release& r) { r.sign(r.manifest.dump(), Release::unknownKey()); }, rejected(bad)},
        {"signed with an unknown key under the current key's id",
         signedWithAnUnknownKeyUnderTheTrustedId, rejected("Release manifest signature mismatch")},
        {"signed with the previous key, not accepted",
         [](Release& r) { r.sign(r.manifest.dump(), Release::previousKey()); }, rejected(bad)},
        {"envelope cut short",
         [](Release& r) {
             // Half of the text cannot be a complete JSON object, because its closing brace is
             // gone; the parser therefore reports the error.
             std::string text = testsupport::readFile(r.envelopePath());
             testsupport::writeFile(r.envelopePath(), text.substr(0, text.size() / 2));
         },
         platformError("parse error")},
        {"envelope with a fifth member", editEnvelope([](Json& e) { e["extra"] = 1; }),
         rejected(bad)},
        {"envelope missing", [](Release& r) { std::filesystem::remove(r.envelopePath()); },
         platformError("No such file or directory")},
        {"manifest with an extra member", editManifest([](Json& m) { m["notes"] = "x"; }),
         rejected("Invalid release purpose/inventory")},
        {"required channel differs",
         [](Release&) {},
         rejected("Wrong required release channel"),
         {"--require-channel", "customer", "--require-team", "ABCDE12345"}},
        {"malformed entry, a listed file changed",
         [](Release& r) {
             // The full check would stop at the changed index.html. Since no listed file is opened
             // here, the malformed entry is what remains to be reported.
             r.manifest["files"][4]["bytes"] = -1;
             r.sign();
             r.write("index.html", "changed");
         },
         rejected("Malformed inventory entry")},
        {"unsafe path", editManifest([](Json& m) { m["files"][0]["path"] = "../index.html"; }),
         rejected("Unsafe release path")},
        {"repeated path", editManifest([](Json& m) { m["files"].push_back(m["files"][1]); }),
         rejected("Duplicate release path")},
        {"helper not listed",
         [](Release& r) {
             std::filesystem::remove(r.file("native/velmora-helper"));
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             r.sign();
         },
         rejected("Helper missing from inventory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Release release;
        c.setup(release);
        // The setup may have removed or replaced the release folder by now; the command line names
        // only the envelope, so the run does not depend on it.
        c.expectation(verifyWith(release, {"--envelope-only"}, c.arguments));
    }
}

// A release signed with the build's previous (retired) key counts only with
// --accept-previous-keys, in either mode, with the leading options in either order; the flag
// changes nothing else.
TEST(PreviousKeys, CountOnlyWhenAccepted) {
    const std::string intact = report("1.1.7", "2.0.0", 2, "assisted", 5);
    const std::string bad = "Invalid release envelope/trust root";
    const std::string previous = "--accept-previous-keys", only = "--envelope-only";
    // Three releases that differ only in the signing key. They are made once and used for every
    // combination, which works because the loop runs the verifier on them without changing them.
    Release retired;
    retired.sign(retired.manifest.dump(), Release::previousKey());
    Release current;
    Release unknown;
    unknown.sign(unknown.manifest.dump(), Release::unknownKey());
    // The empty list stands for the full check. Without the flag the retired key must be refused
    // in both modes, and with the same message as an unknown key.
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {only}}) {
        SCOPED_TRACE(mode.empty() ? "full check" : "envelope only");
        expectRejected(verifyWith(retired, mode), bad);
        // `flagLast` puts the new flag behind the mode option and `flagFirst` puts it in front.
        // For the full check there is no mode option, so both lists hold only the flag and the
        // same command line runs twice.
        std::vector<std::string> flagLast = mode, flagFirst = {previous};
        flagLast.push_back(previous);
        flagFirst.insert(flagFirst.end(), mode.begin(), mode.end());
        for (const auto& options : {flagLast, flagFirst}) {
            reported(intact)(verifyWith(retired, options));
            reported(intact)(verifyWith(current, options));
            expectRejected(verifyWith(unknown, options), bad);
            // The flag gets the retired release past the key check, and the release then fails on
            // its channel, which is "assisted". Accepting an old key must not relax the
            // requirements given on the command line.
            expectRejected(
                verifyWith(retired, options,
                           {"--require-channel", "customer", "--require-team", "ABCDE12345"}),
                "Wrong required release channel");
        }
    }
    // This has to come after the loop, whose full checks need the tree intact. The envelope stays
    // as signed, so the full check with the flag reports the changed file, while --envelope-only
    // still gives the report.
    retired.write("index.html", "changed");
    expectRejected(verifyWith(retired, {previous}), "Release file modified: index.html");
    reported(intact)(verifyWith(retired, {previous, only}));
}

}  // namespace
}  // namespace releasetest
