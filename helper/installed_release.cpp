#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "format/release_format.h"
#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/json_reader.h"
#include "platform/codesign/codesign.h"
#include "platform/executable_path.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace helper {
namespace {

constexpr std::size_t kLongestExecutablePath = 65535;
constexpr std::size_t kLongestInstalledManifest = 2097152;

using Path = std::filesystem::path;

// A Developer ID Application signature (the Developer ID marker on the first intermediate,
// the application marker on the leaf) whose leaf names `team` as organisational unit.
std::string customerRequirement(const std::string& team) {
    return "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists and "
           "certificate leaf[field.1.2.840.113635.100.6.1.13] exists and "
           "certificate leaf[subject.OU] = \"" +
           team + "\"";
}

// Ten characters from A to Z and 0 to 9.
bool isTeamIdentifier(const std::string& text) {
    return text.size() == 10 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

bool signedFor(const std::string& executable, const std::string& team) {
    namespace codesign = platform::codesign;
    auto requirement = codesign::Requirement::compile(customerRequirement(team));
    auto code = codesign::StaticCode::create(executable);
    return requirement && code &&
           codesign::checkValidity(*code, *requirement,
                                   codesign::kCheckAllArchitectures | codesign::kStrictValidate);
}

// The envelope text beside the extension folder; platform errors pass. Anything but a
// regular file is refused like a link, and the file is opened without following a link or
// blocking: a FIFO put in its place must not stall the helper while it holds the lock.
std::string readInstalledManifest(const std::string& path) {
    struct stat attributes = platform::statNoFollow(path);
    if (S_ISLNK(attributes.st_mode) || !S_ISREG(attributes.st_mode) ||
        attributes.st_size > std::int64_t{kLongestInstalledManifest}) {
        throw Failure("RELEASE", "Missing or unsafe signed manifest");
    }
    auto file = platform::openRegularFile(path);
    if (!file) throw Failure("RELEASE", "Missing or unsafe signed manifest");
    std::string text = platform::readUpTo(*file, kLongestInstalledManifest, path);
    if (!platform::isValidUtf8(text)) {
        throw std::runtime_error(path + ": not UTF-8 text");
    }
    return text;
}

}  // namespace

std::string Helper::actualExecutable() {
    auto reported = platform::executablePath(kLongestExecutablePath);
    auto real = reported ? platform::realPath(platform::standardizePath(*reported)) : std::nullopt;
    if (!real) throw Failure("RELEASE", "Executable identity unavailable");
    return *real;
}

void Helper::verifyAppleSigner(const Json& manifest, const std::string& executable) {
    if (!hasText(manifest, "channel", format::kCustomerChannel)) return;
    std::string team = string(manifest, "apple_team_id", 10);
    if (!isTeamIdentifier(team)) {
        throw Failure("RELEASE", "Invalid pinned Apple team");
    }
    if (!signedFor(executable, team)) {
        throw Failure("RELEASE", "Helper Developer ID signature or pinned Apple team invalid");
    }
}

void Helper::verifyInstalledRelease() {
    try {
        std::string executable = actualExecutable();
        Path folder = Path(executable).parent_path();
        if (Path(executable).filename() != "velmora-helper" || folder.filename() != "native") {
            throw Failure("RELEASE", "Helper must run from signed extension");
        }
        Path extension = folder.parent_path();
        Path installed = extension.parent_path() / format::kEnvelopeFile;
        Json manifest = verifyEnvelope(readInstalledManifest(installed));
        verifyAppleSigner(manifest, executable);
        verifyInventory(manifest, extension);
        installed_ = ProvenInstallation{extension.string(), std::move(manifest)};
    } catch (const Failure&) {
        throw;
    } catch (...) {
        throw Failure("RELEASE", "Signed release inventory missing or unreadable");
    }
}

}  // namespace helper
