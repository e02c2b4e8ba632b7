#include "release/verifier.h"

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
    const std::string& channel = arguments[4];
    bool valid = arguments[3] == "--require-channel" &&
                 (channel == "internal" || channel == "customer" || channel == "assisted") &&
                 arguments[5] == "--require-team" && isAppleTeamId(arguments[6]);
    if (!valid) fail("Invalid required release channel/team");
    return {arguments[4], arguments[6]};
}

}  // namespace

std::string Report::line() const {
    return "{\"ok\":true,\"version\":\"" + version + "\",\"helper_version\":\"" + helperVersion +
           "\",\"helper_abi\":" + std::to_string(helperAbi) + ",\"channel\":\"" + channel +
           "\",\"files\":" + std::to_string(files) + "}\n";
}

std::string failureLine(const std::exception& error) {
    bool rejected = dynamic_cast<const Reject*>(&error) != nullptr;
    return std::string("Release verification failed: ") +
           (rejected ? error.what() : escaped(error.what())) + "\n";
}

Report verifyRelease(const std::vector<std::string>& arguments) {
    Requirements requirements = requirementsOf(arguments);
    ReleaseRoot root = releaseRoot(arguments[2]);
    std::string envelopeBytes = readEnvelopeFile(arguments[1]);
    std::string payload = proveSignature(readEnvelope(envelopeBytes, AcceptedKeys::kCurrent));
    Manifest manifest = readManifest(payload, requirements);
    if (manifest.channel == "customer") {
        signedByTeam(arguments[0], *manifest.appleTeamId);
        signedByTeam(platform::joinPath(root.standardized, kHelperPath), *manifest.appleTeamId);
    }
    std::size_t files = checkInventory(root, manifest.files);
    return Report{manifest.version, manifest.legacy ? "1.0.0" : "2.0.0", manifest.legacy ? 1 : 2,
                  manifest.channel, files};
}

}  // namespace release
