#include "release/inventory.h"

#include <sys/stat.h>

#include <system_error>
#include <unordered_set>

#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/unicode.h"
#include "release/codec.h"
#include "release/manifest.h"
#include "release/reject.h"

namespace release {
namespace {

using PathSet = std::unordered_set<std::string>;

// The listed file under its exact name, or, when no such name exists, under a canonically
// equivalent one, as the original file system would find it.
FileDigest listedFileDigest(const ReleaseRoot& root, const std::string& path) {
    std::string exact = platform::joinPath(root.standardized, path);
    try {
        return fileDigest(exact);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) throw;
        std::string spelled = platform::equivalentPath(root.standardized, path);
        if (spelled == exact) throw;
        return fileDigest(spelled);
    }
}

// Listed paths, keyed by their canonical (NFC) form.
PathSet hashListedFiles(const ReleaseRoot& root, const platform::Json& files) {
    PathSet listed;
    for (const auto& element : files) {
        InventoryEntry entry = inventoryEntry(element);
        relative(entry.path);
        if (!listed.insert(platform::nfc(entry.path)).second) fail("Duplicate release path");
        FileDigest found = listedFileDigest(root, entry.path);
        if (found.digest != entry.sha256 || found.size != entry.bytes) {
            fail("Release file modified: " + entry.path);
        }
    }
    return listed;
}

// Regular files under the root, keyed by canonical form. Two stored names that are
// canonically equivalent are two files: the second counts as one more found path, so that
// the sets can never match.
struct FoundFiles {
    PathSet paths;
    bool equivalentNames = false;
};

FoundFiles walkRelease(const ReleaseRoot& root) {
    FoundFiles found;
    platform::FolderRealPaths realPaths;
    std::string prefix = root.real == "/" ? "/" : root.real + "/";
    bool opened = platform::walkTree(root.standardized, [&](const platform::WalkEntry& entry) {
        if (entry.symlink) fail("Release contains symlink");
        if (!entry.regular) return;
        auto real = realPaths.of(entry.path);
        if (!real) fail("Missing enumerated file");
        if (real->compare(0, prefix.size(), prefix) != 0) fail("File escapes release root");
        if (!found.paths.insert(platform::nfc(real->substr(prefix.size()))).second) {
            found.equivalentNames = true;
        }
    });
    if (!opened) fail("Cannot inspect release root");
    return found;
}

}  // namespace

ReleaseRoot releaseRoot(const std::string& argument) {
    std::string standardized = platform::standardizePath(argument);
    auto real = platform::realPath(standardized);
    if (!real) fail("Missing release root");
    return {standardized, *real};
}

FileDigest fileDigest(const std::string& file) {
    struct stat attributes = platform::statNoFollow(file);
    if (!S_ISREG(attributes.st_mode)) fail("Nonregular release file");
    platform::Descriptor descriptor = platform::openForReading(file);
    struct stat opened{};
    if (::fstat(descriptor.get(), &opened) != 0) platform::throwErrno(file);
    if (!S_ISREG(opened.st_mode)) fail("Nonregular release file");
    platform::StreamDigest streamed = platform::sha256OfDescriptor(descriptor.get());
    return {hex(streamed.digest), streamed.size};
}

std::size_t checkInventory(const ReleaseRoot& root, const platform::Json& files) {
    PathSet listed = hashListedFiles(root, files);
    FoundFiles found = walkRelease(root);
    if (!listed.contains(kHelperPath)) fail("Helper missing from inventory");
    if (found.equivalentNames || found.paths != listed) {
        fail("Release inventory missing/unexpected files");
    }
    return listed.size();
}

}  // namespace release
