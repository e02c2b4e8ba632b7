#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>

#include "format/release_format.h"
#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/json_reader.h"
#include "helper/manifest.h"
#include "platform/files.h"
#include "platform/ordered_hashing.h"
#include "platform/sha256.h"
#include "platform/unicode.h"

namespace helper {
namespace {

// Paths are kept in their canonical (NFC) form: the original file system treats
// canonically equivalent names as one.
using PathSet = std::set<std::string>;

const PathSet kRequiredPaths(format::kRuntimeFiles.begin(), format::kRuntimeFiles.end());
const PathSet kUnlistedAllowed = {"META-INF/signatures.xml", "META-INF/manifest.xml"};

[[noreturn]] void unsafeFile() {
    throw Failure("RELEASE", "Missing or unsafe release file");
}

bool isInside(const std::string& path, const std::string& prefix) {
    return path.compare(0, prefix.size(), prefix) == 0;
}

// Where a listed path is and its attributes, a final link not followed. The exact spelling is
// looked at first, as equivalentPath does, and its attributes kept: equivalentPath is asked
// only when nothing is there, so that a file found at once costs one lstat, not two.
std::pair<std::string, struct stat> locateListedFile(const std::string& realRoot,
                                                     const std::string& path) {
    std::string exact = platform::joinPath(realRoot, path);
    if (auto attributes = platform::attributesIfPresent(exact)) return {exact, *attributes};
    std::string candidate = platform::equivalentPath(realRoot, path);
    return {candidate, platform::statNoFollow(candidate)};
}

// Opens one listed file: a regular file, not a link, inside the root, of the listed size.
platform::Descriptor openListedFile(const std::string& realRoot, const Json& entry,
                                    platform::FolderRealPaths& realPaths) {
    auto [candidate, attributes] =
        locateListedFile(realRoot, string(entry, "path", kLongestInventoryPath));
    if (S_ISLNK(attributes.st_mode) || !S_ISREG(attributes.st_mode)) unsafeFile();
    auto real = realPaths.of(candidate);
    if (!real || !isInside(*real, realRoot + "/")) unsafeFile();
    if (integer(entry, "bytes") != attributes.st_size) unsafeFile();
    auto file = platform::openRegularFile(candidate);
    if (!file) unsafeFile();
    return std::move(*file);
}

// Hashes the listed files on every worker, entries decided in inventory order: an entry's
// file is opened after every earlier file was opened, and its digest compared after every
// earlier digest. Returns the listed paths.
PathSet hashListedFiles(const std::string& realRoot, const Json& files,
                        platform::FolderRealPaths& realPaths) {
    PathSet listed;
    auto open = [&](std::size_t index) {
        const Json& entry = files[index];
        listed.insert(platform::nfc(string(entry, "path", kLongestInventoryPath)));
        return openListedFile(realRoot, entry, realPaths);
    };
    auto check = [&](std::size_t index, const platform::StreamDigest& read) {
        if (platform::hexLower(read.digest) != string(files[index], "sha256", 64)) {
            throw Failure("RELEASE", "Release file changed");
        }
    };
    platform::hashInOrder({files.size(), open, check}, platform::hashWorkers());
    return listed;
}

// Walks the root for links and unlisted files. A listed path may be met once: Linux keeps
// two canonically equivalent names apart, and the second one is a file the inventory does
// not describe.
void checkNothingElse(const std::string& realRoot, const PathSet& listed,
                      platform::FolderRealPaths& realPaths) {
    std::string prefix = realRoot + "/";
    PathSet met;
    bool opened = platform::walkTree(realRoot, [&](const platform::WalkEntry& entry) {
        if (entry.symlink) throw Failure("RELEASE", "Runtime symlink prohibited");
        if (!entry.regular) return;
        auto real = realPaths.of(entry.path);
        if (!real) throw Failure("RELEASE", "Missing runtime file");
        if (!isInside(*real, prefix)) throw Failure("RELEASE", "Runtime escapes root");
        std::string relative = real->substr(prefix.size());
        std::string key = platform::nfc(relative);
        bool allowed = listed.contains(key) || kUnlistedAllowed.contains(relative);
        if (!allowed || !met.insert(key).second) {
            throw Failure("RELEASE", "Unexpected runtime file: " + relative);
        }
    });
    if (!opened) throw Failure("RELEASE", "Cannot inspect runtime");
}

}  // namespace

void Helper::verifyInventory(const Json& manifest, const std::string& root) const {
    const Json* files = inventoryOf(manifest);
    if (files == nullptr) throw Failure("RELEASE", "Missing inventory");
    auto realRoot = platform::realPath(root);
    if (!realRoot) throw Failure("RELEASE", "Missing runtime root");
    platform::FolderRealPaths realPaths;
    PathSet listed = hashListedFiles(*realRoot, *files, realPaths);
    for (const std::string& required : kRequiredPaths) {
        if (!listed.contains(required)) throw Failure("RELEASE", "Incomplete runtime inventory");
    }
    checkNothingElse(*realRoot, listed, realPaths);
}

}  // namespace helper
