/*
 * Builds a small release on disk, signs it, packs it and checks what the verifier says about it.
 * The folder, the in-memory `manifest` and the envelope file are separate states: writing a file
 * changes only the folder, `inventory` brings the manifest up to date, and `sign` puts a manifest
 * into the envelope. A test that stops between these steps, or edits one state alone, gets a
 * release whose parts disagree. The expectation functions then compare a run's status and both
 * outputs.
 */
#include "release_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "tools/velmora-release/manifest.h"
#include "tools/velmora-release/sign.h"

namespace releasetest {

using testsupport::Outcome;

Outcome runTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {VELMORA_RELEASE_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::run({argv});
}

void packWithoutCheck(const std::string& root, const std::string& envelope,
                      const std::string& out) {
    Outcome packed = testsupport::run(
        {{VELMORA_PACK_PAYLOAD, "--root", root, "--envelope", envelope, "--out", out}});
    if (packed.status != 0) throw std::runtime_error("packing failed: " + packed.err);
}

std::string Release::developmentKey() {
    return std::string(VELMORA_DEV_KEYS) + "/release-private.pem";
}

std::string Release::previousKey() {
    return std::string(VELMORA_DEV_KEYS) + "/release-previous-private.pem";
}

std::string Release::unknownKey() {
    // Both statics last until the program ends, so the returned path stays usable across tests. A
    // throw from the initializer leaves `key` uninitialised, and the next call tries again.
    static const testsupport::TempDir folder;
    static const std::string key = [] {
        std::string path = folder / "unknown-release-private.pem";
        Outcome made = testsupport::run({{VELMORA_OPENSSL, "genpkey", "-algorithm", "RSA",
                                          "-pkeyopt", "rsa_keygen_bits:3072", "-out", path}});
        if (made.status != 0) throw std::runtime_error("genpkey failed: " + made.err);
        return path;
    }();
    return key;
}

Release::Release() {
    write("CSXS/manifest.xml", "<ExtensionManifest/>\n");
    write("index.html", "<html></html>\n");
    write("js/app.js", "console.log('panel');\n");
    write("host/bootstrap.jsx", "// host\n");
    write("native/velmora-helper", "helper binary\n");
    // The inventory reads the folder, so it follows the writes above; `sign` then takes the
    // manifest that the inventory stored.
    inventory({"--version", "1.1.7", "--channel", "assisted"});
    sign();
}

void Release::write(const std::string& relative, const std::string& content) const {
    testsupport::writeFile(file(relative), content);
}

void Release::inventory(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--root", root()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    manifest = Json::parse(velmora_release::manifestWithoutChecks(arguments));
}

void Release::drop(const std::string& relative) {
    std::filesystem::remove(file(relative));
    // The other entries are copied unchanged and in their order. The path must be spelled as in
    // the manifest, relative to the root, or its entry stays.
    Json kept = Json::array();
    for (const Json& entry : manifest["files"]) {
        if (entry["path"] != relative) kept.push_back(entry);
    }
    manifest["files"] = kept;
}

void Release::sign(const std::string& payload, const std::string& key) {
    std::string payloadPath = dir_ / "payload.json";
    testsupport::writeFile(payloadPath, payload);
    testsupport::writeFile(envelopePath(),
                           velmora_release::signCommand({"--payload", payloadPath, "--key", key}));
}

Json Release::envelope() const {
    return Json::parse(testsupport::readFile(envelopePath()));
}

void Release::writeEnvelope(const Json& envelope) const {
    // Nothing is signed here: an edited envelope keeps whatever signature the caller left in it.
    testsupport::writeFile(envelopePath(), envelope.dump());
}

std::string Release::packedContents() const {
    namespace fs = std::filesystem;
    // Sorted by path, so the order in which the file system lists a folder cannot make equal
    // releases look different.
    std::map<std::string, std::string> items;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        struct stat attributes {};
        // Describes a link itself instead of following it, so a dangling link can be recorded too.
        if (::lstat(entry.path().c_str(), &attributes) != 0) {
            throw std::runtime_error("cannot read " + entry.path().string());
        }
        // The mode is written in decimal and holds both kind and permissions: a regular file with
        // 0644 is 0100644 in octal, so its item starts with "33188 ".
        std::string item = std::to_string(attributes.st_mode) + " ";
        if (S_ISLNK(attributes.st_mode)) {
            item += fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(attributes.st_mode)) {
            item += testsupport::readFile(entry.path());
        }
        items[fs::relative(entry.path(), root()).string()] = item;
    }
    std::string contents;
    for (const auto& [path, item] : items) {
        // The length keeps file contents from being mistaken for the next entry. A file `a`
        // holding "x" with mode 0644 gives the item "33188 x", stored as "a", a zero byte, "7", a
        // zero byte and those 7 bytes.
        contents += path + '\0' + std::to_string(item.size()) + '\0' + item;
    }
    return contents + testsupport::readFile(envelopePath());
}

std::string Release::payload() const {
    std::string zip = dir_ / "payload.zip";
    std::string contents = packedContents();
    if (contents != payloadMadeFrom_) {
        // Forgets the old state before packing: if packing throws, the next call packs again
        // instead of returning a zip that may be half written.
        payloadMadeFrom_.clear();
        packWithoutCheck(root(), envelopePath(), zip);
        payloadMadeFrom_ = contents;
    }
    return zip;
}

testsupport::Invocation Release::verifyCall(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {VELMORA_VERIFY, envelopePath(), root()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return {argv};
}

Outcome Release::verify(const std::vector<std::string>& extra) const {
    return testsupport::runOnOneAndEveryCpu(verifyCall(extra));
}

std::string failureLine(const std::string& message) {
    return "Release verification failed: invalid(\"" + message + "\")\n";
}

void expectRejected(const Outcome& outcome, const std::string& message) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, failureLine(message));
}

void expectPlatformError(const Outcome& outcome, const std::string& detail) {
    const std::string prefix = "Release verification failed: ";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    // A match at position 0 means the output starts with the prefix.
    EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.err.find("invalid("), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(detail), std::string::npos) << outcome.err;
    // The first newline must also be the last character, which proves that the error is one
    // complete line.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

}  // namespace releasetest
