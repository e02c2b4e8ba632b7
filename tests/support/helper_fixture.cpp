#include "helper_fixture.h"

#include <stdexcept>

#include "support/support.h"

namespace helpertest {

std::string releaseTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {VELMORA_RELEASE_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::Outcome outcome = testsupport::run({argv});
    if (outcome.status != 0) throw std::runtime_error("velmora-release: " + outcome.err);
    return outcome.out;
}

std::string signedEnvelope(const std::string& payload) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "payload.json", payload);
    return releaseTool({"sign", "--payload", dir / "payload.json", "--key",
                        std::string(VELMORA_DEV_KEYS) + "/release-private.pem"});
}

std::string manifestOf(const std::string& root, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"manifest", "--root",    root,      "--version",
                                          "1.1.7",    "--channel", "assisted"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return releaseTool(arguments);
}

void writeReleaseFiles(const std::string& root) {
    testsupport::writeFile(root + "/host/bootstrap.jsx", "// host script\n");
    testsupport::writeFile(root + "/native/velmora-helper", "helper executable\n");
    testsupport::writeFile(root + "/index.html", "<!doctype html>\n");
}

std::string verifyRequest(const std::string& envelope, const std::string& rootDir) {
    Json request = {{"command", "verifyRelease"}, {"envelope_json", envelope}};
    if (!rootDir.empty()) request["root_dir"] = rootDir;
    return request.dump();
}

}  // namespace helpertest
