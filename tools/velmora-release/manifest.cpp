/*
 * Turns a release folder and its options into the JSON text of a release manifest, which is
 * returned and not written anywhere here. The checks go from the option values to the files and
 * then to the helper's signature, and the first fault ends the command with a ToolError. Only when
 * they have passed is the folder walked and each file hashed. Both commands end in the same
 * manifest builder, so the unchecked one differs only in what it lets through.
 */
#include "manifest.h"

#include <sys/stat.h>

#include <set>

#include "format/release_format.h"
#include "options.h"
#include "platform/codesign/codesign.h"
#include "platform/codesign/signature_format.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/sha256.h"
#include "printable.h"
#include "release/code_signing.h"
#include "release/inventory.h"
#include "release/manifest.h"
#include "release_tree.h"

namespace velmora_release {
namespace {

namespace codesign = platform::codesign;
using platform::Json;

// --anchor is accepted on every channel but read only in the customer signature check, and it
// never enters the manifest.
const std::set<std::string> kValued = {"--root", "--version", "--channel", "--team", "--anchor"};
const std::set<std::string> kFlags = {"--legacy"};

// Shared by the validity test and the anchor test in refuseSigner, so that a difference between
// the two results comes from the requirement and the anchor, not from the flags.
constexpr unsigned kSignatureFlags = codesign::kStrictValidate | codesign::kCheckAllArchitectures;

void checkVersion(const Options& options) {
    const std::string& version = options.required("--version");
    if (!release::isReleaseVersion(version)) {
        throw ToolError("--version " + printable(version) +
                        ": a release version is three numbers with no leading zeros, such as "
                        "1.2.0");
    }
    // Only the flag is tied to a version: without --legacy any well-formed version passes and its
    // manifest gets the helper's members. The version has passed the format test by now, so the
    // message quotes it without printable().
    if (options.flag("--legacy") && version != format::kLegacyVersion) {
        throw ToolError("--legacy with --version " + version +
                        ": a legacy manifest (without the helper's members) is release " +
                        format::kLegacyVersion + " alone; leave out --legacy");
    }
}

void checkChannelAndTeam(const Options& options) {
    const std::string& channel = options.required("--channel");
    if (!release::isChannel(channel)) {
        throw ToolError("--channel " + printable(channel) +
                        ": the channel is internal, customer or assisted, in lower case");
    }
    // Checked on every channel, not just customer, because manifestOf records a team whenever one
    // is given.
    auto team = options.optional("--team");
    if (team && !release::isAppleTeamId(*team)) {
        throw ToolError("--team " + printable(*team) +
                        ": a team is the 10 characters, A-Z and 0-9, of the Developer ID "
                        "certificate's subject OU, such as DEVTEAM001");
    }
    // checkHelperSignature takes the team's value without testing for it on this channel, and
    // relies on this refusal.
    if (channel == format::kCustomerChannel && !team) {
        throw ToolError(
            "--channel customer needs --team TEAM: the team whose Developer ID "
            "signs " +
            std::string(format::kHelperFile));
    }
}

void checkRuntimeFiles(const std::string& root) {
    for (const std::string file : format::kRuntimeFiles) {
        auto attributes = platform::attributesIfPresent(platform::joinPath(root, file));
        if (!attributes) {
            throw ToolError(file + " is missing from --root " + root +
                            ": the helper refuses to run from a release without it; add it "
                            "before making the manifest");
        }
        // Being present is not enough: a folder with the right name gets past the first test and
        // is refused here.
        if (!S_ISREG(attributes->st_mode)) {
            throw ToolError(file + " in --root " + root +
                            " is not a regular file: the helper requires that file there");
        }
    }
}

// Called only once the signature has failed, to choose between the "broken" and the "no signature"
// message; it never decides whether a helper passes.
bool endsWithSignatureBlock(const std::string& path) {
    return codesign::endsWithSignatureMagic(
        platform::readFileUpTo(path, codesign::kSignedFileLimit));
}

// The code-signing root a customer helper must chain to: --anchor, or the build's own.
codesign::Anchor anchorOf(const Options& options) {
    auto path = options.optional("--anchor");
    if (!path) return codesign::Anchor::builtIn();
    auto anchor = codesign::Anchor::fromPem(readWholeFile(*path));
    if (!anchor) throw ToolError("--anchor " + *path + ": not a certificate in PEM form");
    return *anchor;
}

// Why a customer helper with an intact signature does not satisfy the team's requirement.
[[noreturn]] void refuseSigner(const codesign::StaticCode& helper, const std::string& team,
                               const Options& options) {
    // Finds the reason by elimination, so the order matters: first the chain to the anchor, then
    // the team. With --team DEVTEAM001, a helper that chains to the anchor and is signed by
    // DEVTEAM001 gets past both tests, which leaves the kind of certificate as the reason for the
    // last message.
    auto anchored = codesign::Requirement::compile("anchor apple generic").value();
    if (!codesign::checkValidity(helper, anchored, kSignatureFlags, anchorOf(options))) {
        throw ToolError(
            std::string(format::kHelperFile) + " does not chain to the code-signing anchor (" +
            (options.optional("--anchor") ? "--anchor" : "the build's VELMORA_CODESIGN_ANCHOR") +
            "): sign it with a Developer ID identity issued under that root, or "
            "name its root with --anchor ROOT.pem");
    }
    // A certificate without an organizational unit gives an empty optional, which is unequal to
    // any team and is reported as "(none)".
    auto signer = codesign::signerOrganizationalUnit(helper);
    if (signer != team) {
        throw ToolError(std::string(format::kHelperFile) + " is signed by team " +
                        (signer ? printable(*signer) : "(none)") + ", not --team " + team +
                        ": sign it with team " + team + "'s Developer ID identity");
    }
    throw ToolError(std::string(format::kHelperFile) + " is signed by team " + team +
                    " without a Developer ID Application certificate: sign it with the team's "
                    "Developer ID Application identity");
}

// The installer checks every helper's signature; a customer release's must also be the
// team's Developer ID under the anchor, as the verifier requires.
void checkHelperSignature(const std::string& root, const Options& options) {
    std::string path = platform::joinPath(root, format::kHelperFile);
    auto helper = codesign::StaticCode::create(path);
    if (!helper) throw ToolError(path + ": not a regular file");
    // No requirement or anchor is passed here: this asks only whether the signature is intact,
    // whoever made it.
    if (!codesign::checkValidity(*helper, kSignatureFlags)) {
        if (endsWithSignatureBlock(path)) {
            throw ToolError(std::string(format::kHelperFile) +
                            " carries a broken code signature (the file changed since it was "
                            "signed): sign it again with codesign --sign before making the "
                            "manifest");
        }
        throw ToolError(std::string(format::kHelperFile) +
                        " carries no code signature: sign it with codesign --sign before making "
                        "the manifest");
    }
    // Other channels stop at an intact signature; neither --team nor --anchor is consulted for
    // them.
    if (options.required("--channel") != format::kCustomerChannel) return;
    const std::string team = options.optional("--team").value();
    if (!release::satisfiesTeamRequirement(*helper, team, anchorOf(options))) {
        refuseSigner(*helper, team, options);
    }
}

// Digest and size both come from one pass over one open descriptor, so they describe the same
// bytes even if the path is replaced meanwhile.
Json inventoryEntry(const std::string& path, const std::string& relative) {
    auto file = platform::openRegularFile(path);
    if (!file) throw ToolError(path + ": only regular files and folders can be released");
    platform::StreamDigest streamed = platform::sha256OfDescriptor(file->get());
    return {{"path", relative},
            {"sha256", platform::hexLower(streamed.digest)},
            {"bytes", streamed.size}};
}

// Folders get no entry of their own, so an empty one leaves no trace in the manifest. Starting
// from an array makes a release without files give [] and not null.
Json inventoryOf(const std::string& root) {
    Json inventory = Json::array();
    for (const TreeEntry& entry : releaseTree(root)) {
        if (!entry.folder) inventory.push_back(inventoryEntry(entry.path, entry.relative));
    }
    return inventory;
}

std::string manifestOf(const Options& options) {
    Json manifest = {{"product", format::kProduct},
                     {"kind", format::kManifestKind},
                     {"version", options.required("--version")},
                     {"channel", options.required("--channel")}};
    std::string root = options.required("--root");
    // A legacy manifest leaves out both members entirely; they are not written as empty or null.
    if (!options.flag("--legacy")) {
        manifest["helper_version"] = format::kHelperVersion;
        manifest["helper_abi"] = format::kHelperAbi;
    }
    if (auto team = options.optional("--team")) manifest["apple_team_id"] = *team;
    manifest["files"] = inventoryOf(root);
    return platform::writeJson(manifest) + "\n";
}

}  // namespace

std::string manifestCommand(const std::vector<std::string>& arguments) {
    Options options(arguments, kValued, kFlags);
    const std::string& root = options.required("--root");
    // Must come before the signature check, as must the next call: that check counts on a customer
    // release having a team.
    checkVersion(options);
    checkChannelAndTeam(options);
    checkRuntimeFiles(root);
    checkHelperSignature(root, options);
    return manifestOf(options);
}

// Parsing still refuses unknown options, and --version, --channel and --root are still required,
// but a malformed version or channel goes into the manifest as given.
std::string manifestWithoutChecks(const std::vector<std::string>& arguments) {
    return manifestOf(Options(arguments, kValued, kFlags));
}

}  // namespace velmora_release
