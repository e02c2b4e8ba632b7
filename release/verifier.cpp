#include "release/verifier.h"

#include <set>
#include <span>
#include <string_view>

#include "format/release_format.h"
#include "platform/files.h"
#include "release/code_signing.h"
#include "release/envelope.h"
#include "release/inventory.h"
#include "release/manifest.h"
#include "release/reject.h"

namespace release {
namespace {

constexpr const char* kUsage =
    "Usage: velmora-release-verify [--accept-previous-keys] envelope.json extension-root "
    "[--require-channel customer --require-team TEAM] | velmora-release-verify "
    "--envelope-only [--accept-previous-keys] envelope.json "
    "[--require-channel customer --require-team TEAM]";
constexpr std::string_view kEnvelopeOnly = "--envelope-only";
constexpr std::string_view kAcceptPreviousKeys = "--accept-previous-keys";

// What the command line asks for.
struct Command {
    bool envelopeOnly;
    AcceptedKeys accepted;
    std::string envelope;
    std::string root;  // empty with --envelope-only
    Requirements requirements;
};

// `arguments` holds none or the four words of the requirements.
Requirements requirementsOf(std::span<const std::string> arguments) {
    if (arguments.empty()) return {};
    const std::string& channel = arguments[1];
    bool valid = arguments[0] == "--require-channel" && isChannel(channel) &&
                 arguments[2] == "--require-team" && isAppleTeamId(arguments[3]);
    if (!valid) fail("Invalid required release channel/team");
    return {arguments[1], arguments[3]};
}

// The leading options in either order, each at most once; the envelope, and the release root
// unless only the envelope is checked; then none or four words of requirements.
Command commandOf(std::span<const std::string> arguments) {
    std::set<std::string_view> options;
    auto next = arguments.begin() + 1;
    for (; next != arguments.end() && (*next == kEnvelopeOnly || *next == kAcceptPreviousKeys);
         ++next) {
        if (!options.insert(*next).second) fail(kUsage);
    }
    bool envelopeOnly = options.contains(kEnvelopeOnly);
    std::span<const std::string> rest(next, arguments.end());
    std::size_t paths = envelopeOnly ? 1 : 2;
    if (rest.size() != paths && rest.size() != paths + 4) fail(kUsage);
    return {envelopeOnly,
            options.contains(kAcceptPreviousKeys) ? AcceptedKeys::kCurrentAndPrevious
                                                  : AcceptedKeys::kCurrent,
            rest[0], envelopeOnly ? "" : rest[1], requirementsOf(rest.subspan(paths))};
}

Report reportOf(const Manifest& manifest, std::size_t files) {
    return Report{
        manifest.version, manifest.legacy ? format::kLegacyHelperVersion : format::kHelperVersion,
        manifest.legacy ? format::kLegacyHelperAbi : format::kHelperAbi, manifest.channel, files};
}

}  // namespace

// Written by hand in the members' fixed order, without escaping: each text is safe inside a
// JSON string as it is, since readManifest admits only digits and full stops as the version
// (isReleaseVersion), one of three lower-case words as the channel (isChannel), and the helper
// version is one of the build's own. A text member that may hold anything else needs escaping.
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

Manifest provenManifest(const std::string& envelope, AcceptedKeys accepted,
                        const Requirements& requirements) {
    std::string envelopeBytes = readEnvelopeFile(envelope);
    std::string payload = proveSignature(readEnvelope(envelopeBytes, accepted));
    return readManifest(payload, requirements);
}

std::size_t checkReleaseFolder(const ReleaseRoot& root, const Manifest& manifest) {
    if (manifest.channel == format::kCustomerChannel) {
        signedByTeam(platform::joinPath(root.standardized, format::kHelperFile),
                     *manifest.appleTeamId);
    }
    return checkInventory(root, manifest.files);
}

Report verifyRelease(const std::vector<std::string>& arguments) {
    Command command = commandOf(arguments);
    if (command.envelopeOnly) {
        Manifest manifest =
            provenManifest(command.envelope, command.accepted, command.requirements);
        return reportOf(manifest, checkInventoryEntries(manifest.files));
    }
    ReleaseRoot root = releaseRoot(command.root);
    Manifest manifest = provenManifest(command.envelope, command.accepted, command.requirements);
    // The verifier's own signature first: a replaced verifier decides nothing about the release.
    if (manifest.channel == format::kCustomerChannel)
        signedByTeam(arguments[0], *manifest.appleTeamId);
    return reportOf(manifest, checkReleaseFolder(root, manifest));
}

std::string answer(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && arguments[1] == "--help") return std::string(kUsage) + "\n";
    if (arguments.size() == 2 && arguments[1] == "--version") {
        return std::string("velmora-release-verify ") + VELMORA_VERSION + "\n";
    }
    return verifyRelease(arguments).line();
}

}  // namespace release
