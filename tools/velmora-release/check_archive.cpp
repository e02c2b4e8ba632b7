/*
 * Checks an installer archive by hashing it, unpacking it into a temporary folder and running the
 * program found inside, which reports the release's identity as JSON. The shape of the unpacked
 * bundle is checked before its program is started, and the archive's own file name is then held
 * against the version that program reports. A failing step throws and ends the check, so the
 * summary is returned only when all of them have passed.
 */
#include "check_archive.h"

#include <sys/stat.h>

#include <filesystem>

#include "format/release_format.h"
#include "options.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/json.h"
#include "platform/sha256.h"
#include "platform/white_space.h"
#include "tools/ditto/extract.h"

namespace velmora_release {
namespace {

// A std::string, so that `std::vector{kBundle}` below deduces a vector of strings to compare with
// the folder's entries.
const std::string kBundle = format::kBundle;
const std::string kInstaller = std::string(format::kBundleContents) + "/" +
                               format::kBundlePrograms + "/" + format::kInstallerProgram;
// The installer's own check runs three programs of at most 60 s each.
constexpr std::int64_t kCheckLimitNanoseconds = 300'000'000'000;

std::string digestOf(const std::string& archive) {
    auto file = platform::openRegularFile(archive);
    if (!file) throw ToolError(archive + ": not a regular file");
    return platform::hexLower(platform::sha256OfDescriptor(file->get()).digest);
}

bool isRegularFile(const std::string& path) {
    auto attributes = platform::attributesIfPresent(path);
    return attributes && S_ISREG(attributes->st_mode);
}

// Unpacks the archive with the ditto layer's extraction and returns its installer program;
// refuses an archive whose one top item is not the installer bundle holding its program, a
// regular file reached through no link.
std::string unpackBundle(const std::string& archive, const std::string& folder) {
    ditto::extractZip(archive, folder);
    std::string program = platform::joinPath(folder, kBundle + "/" + kInstaller);
    // Resolving the links and comparing with the expected place below the resolved folder exposes
    // a link at any level of the bundle. The folder is resolved too, since its own path may pass
    // through a link. An empty `real` equals no path, so it is refused as well.
    std::optional<std::string> real = platform::realPath(program);
    // The entries must equal a list of one: a second top item, such as a "__MACOSX" folder beside
    // the bundle, is refused.
    if (platform::entryNames(folder) != std::vector{kBundle} ||
        real != platform::joinPath(platform::realPath(folder).value_or(""),
                                   kBundle + "/" + kInstaller) ||
        !isRegularFile(program)) {
        throw ToolError(archive + ": not an installer archive: it must hold the one folder \"" +
                        kBundle + "\" with its program " + kInstaller);
    }
    return program;
}

// The identity the bundle's installer proved its payload as, from its one JSON line.
platform::Json provenIdentity(const std::string& archive, const std::string& program) {
    // The limit of 300 s leaves 120 s beyond the 3 x 60 = 180 s that the installer's own programs
    // may take.
    platform::ChildOutcome outcome =
        platform::runChild({program, {"--check-payload"}, std::nullopt, kCheckLimitNanoseconds});
    // Tested before the exit status, so that a check cut short is not reported as a refused
    // payload.
    if (outcome.timedOut)
        throw ToolError(archive + ": the bundle's installer did not end its check");
    if (!outcome.exitedWithZero()) {
        throw ToolError(archive + ": the bundle's installer refuses its payload: " +
                        std::string(platform::withoutTrailingWhiteSpace(outcome.errors)));
    }
    return platform::parseJsonDocument(outcome.output);
}

}  // namespace

std::string checkArchiveCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) throw ToolError("usage: velmora-release check-archive ARCHIVE");
    const std::string& archive = arguments[0];
    std::string digest = digestOf(archive);
    platform::TemporaryFolder scratch;
    platform::Json identity = provenIdentity(archive, unpackBundle(archive, scratch.path()));
    // `at` and `get` throw when a member is absent or of another type, so incomplete output from
    // the installer ends the check as an error.
    std::string version = identity.at("version").get<std::string>();
    std::string name = std::filesystem::path(archive).filename();
    // For version 1.4.0 the name must be exactly "Velmora Installer-1.4.0.zip"; a renamed copy is
    // refused even though its payload was proven.
    std::string published = format::kArchivePrefix + version + ".zip";
    if (name != published) {
        throw ToolError(archive + ": the archive of release " + version + " is published as \"" +
                        published + "\"");
    }
    // The member must be present, but may be null, which is shown as "none".
    const platform::Json& team = identity.at("team");
    return name + ": the bundle's installer proves its payload\nversion " + version + ", channel " +
           identity.at("channel").get<std::string>() + ", team " +
           (team.is_null() ? "none" : team.get<std::string>()) + ", helper " +
           identity.at("helper_version").get<std::string>() + " (interface " +
           std::to_string(identity.at("helper_abi").get<std::int64_t>()) + ")\nSHA-256 (" + name +
           ") = " + digest + "\n";
}

}  // namespace velmora_release
