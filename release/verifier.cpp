#include "release/verifier.h"

#include <regex>

#include "platform/files.h"
#include "release/code_signing.h"
#include "release/envelope.h"
#include "release/inventory.h"
#include "release/manifest.h"
#include "release/reject.h"

namespace release {
namespace {

constexpr const char* kUsage =
    "Usage: velmora-release-verify manifest.json extension-root "
    "[--require-channel customer --require-team TEAM]";

Requirements requirementsOf(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3 && arguments.size() != 7) fail(kUsage);
    if (arguments.size() == 3) return {};
    static const std::regex teamPattern("^[A-Z0-9]{10}$");
    const std::string& channel = arguments[4];
    bool valid = arguments[3] == "--require-channel" &&
                 (channel == "internal" || channel == "customer" || channel == "assisted") &&
                 arguments[5] == "--require-team" && std::regex_match(arguments[6], teamPattern);
    if (!valid) fail("Invalid required release channel/team");
    return {arguments[4], arguments[6]};
}

}  // namespace

std::string Report::line() const {
    return "{\"ok\":true,\"version\":\"" + version + "\",\"helper_version\":\"" + helperVersion +
           "\",\"helper_abi\":" + std::to_string(helperAbi) + ",\"channel\":\"" + channel +
           "\",\"files\":" + std::to_string(files) + "}\n";
}

Report verifyRelease(const std::vector<std::string>& arguments) {
    Requirements requirements = requirementsOf(arguments);
    ReleaseRoot root = releaseRoot(arguments[2]);
    std::string envelopeBytes = platform::readFileUpTo(arguments[1], kEnvelopeLimit, true);
    std::string payload = proveSignature(readEnvelope(envelopeBytes));
    Manifest manifest = readManifest(payload, requirements);
    if (manifest.channel == "customer") {
        signedByTeam(arguments[0], *manifest.appleTeamId);
        signedByTeam(platform::joinPath(root.standardized, kHelperPath), *manifest.appleTeamId);
    }
    std::size_t files = checkInventory(root, manifest.files);
    return Report{manifest.version, manifest.legacy ? "1.0.0" : "2.0.0",
                  manifest.legacy ? 1 : 2, manifest.channel, files};
}

}  // namespace release
