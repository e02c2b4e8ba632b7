#include <sys/stat.h>

#include <set>
#include <string>

#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/json_reader.h"
#include "helper/manifest.h"
#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/unicode.h"

namespace helper {
namespace {

// Paths are kept in their canonical (NFC) form: the original file system treats
// canonically equivalent names as one.
using PathSet = std::set<std::string>;

const PathSet kRequiredPaths = {"native/velmora-helper", "host/bootstrap.jsx"};
const PathSet kUnlistedAllowed = {"META-INF/signatures.xml", "META-INF/manifest.xml"};

[[noreturn]] void unsafeFile() {
    throw Failure("RELEASE", "Missing or unsafe release file");
}

bool isInside(const std::string& path, const std::string& prefix) {
    return path.compare(0, prefix.size(), prefix) == 0;
}

// One listed file: a regular file, not a link, inside the root, of the listed size and
// digest. Returns its path as listed.
std::string checkListedFile(const std::string& realRoot, const Json& entry,
                            platform::FolderRealPaths& realPaths) {
    std::string path = string(entry, "path", kLongestInventoryPath);
    std::string candidate = platform::equivalentPath(realRoot, path);
    struct stat attributes = platform::statNoFollow(candidate);
    if (S_ISLNK(attributes.st_mode) || !S_ISREG(attributes.st_mode)) unsafeFile();
    auto real = realPaths.of(candidate);
    if (!real || !isInside(*real, realRoot + "/")) unsafeFile();
    if (integer(entry, "bytes") != attributes.st_size) unsafeFile();
    auto file = platform::openRegularFile(candidate);
    if (!file) unsafeFile();
    platform::StreamDigest streamed = platform::sha256OfDescriptor(file->get());
    if (platform::hexLower(streamed.digest) != string(entry, "sha256", 64)) {
        throw Failure("RELEASE", "Release file changed");
    }
    return path;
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
    PathSet listed;
    for (const Json& entry : *files) {
        listed.insert(platform::nfc(checkListedFile(*realRoot, entry, realPaths)));
    }
    for (const std::string& required : kRequiredPaths) {
        if (!listed.contains(required)) throw Failure("RELEASE", "Incomplete runtime inventory");
    }
    checkNothingElse(*realRoot, listed, realPaths);
}

}  // namespace helper
