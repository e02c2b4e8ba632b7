/*
 * Makes the signed material and the requests of the helper's tests as strings. The manifest and
 * signing steps take command-line style arguments, so a payload held in memory first goes to a
 * temporary file whose path can be passed on.
 */
#include "helper_fixture.h"

#include "support/support.h"
#include "tools/velmora-release/manifest.h"
#include "tools/velmora-release/sign.h"

namespace helpertest {

std::string signedEnvelope(const std::string& payload, const std::string& key) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "payload.json", payload);
    return velmora_release::signCommand({"--payload", dir / "payload.json", "--key", key});
}

std::string manifestOf(const std::string& root, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--root", root,        "--version",
                                          "1.1.7",  "--channel", "assisted"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return velmora_release::manifestWithoutChecks(arguments);
}

void writeReleaseFiles(const std::string& root) {
    testsupport::writeFile(root + "/host/bootstrap.jsx", "// host script\n");
    testsupport::writeFile(root + "/native/velmora-helper", "helper executable\n");
    testsupport::writeFile(root + "/index.html", "<!doctype html>\n");
}

std::string verifyRequest(const std::string& envelope, const std::string& rootDir) {
    Json request = {{"command", "verifyRelease"}, {"envelope_json", envelope}};
    // With no root given, the member is left out of the request altogether rather than sent as an
    // empty string.
    if (!rootDir.empty()) request["root_dir"] = rootDir;
    return request.dump();
}

}  // namespace helpertest
