#include "release/inventory.h"

#include <sys/stat.h>

#include <system_error>
#include <unordered_set>

#include "format/release_format.h"
#include "platform/files.h"
#include "platform/ordered_hashing.h"
#include "platform/sha256.h"
#include "platform/unicode.h"
#include "release/codec.h"
#include "release/manifest.h"
#include "release/reject.h"

namespace release {
namespace {

using PathSet = std::unordered_set<std::string>;

// The release file at `file`, opened for reading. Raises "Nonregular release file"; attribute
// and open errors pass through.
platform::Descriptor openReleaseFile(const std::string& file) {
    struct stat attributes = platform::statNoFollow(file);
    if (!S_ISREG(attributes.st_mode)) fail("Nonregular release file");
    auto descriptor = platform::openRegularFile(file);
    if (!descriptor) fail("Nonregular release file");
    return std::move(*descriptor);
}

// The listed file under its exact name, or, when no such name exists, under a canonically
// equivalent one, as the original file system would find it.
platform::Descriptor openListedFile(const ReleaseRoot& root, const std::string& path) {
    std::string exact = platform::joinPath(root.standardized, path);
    try {
        return openReleaseFile(exact);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) throw;
        std::string spelled = platform::equivalentPath(root.standardized, path);
        if (spelled == exact) throw;
        return openReleaseFile(spelled);
    }
}

// The entry's form and path, and its path's uniqueness among the `listed` paths (canonical NFC
// forms), to which it is added.
InventoryEntry listedEntry(const platform::Json& item, PathSet& listed) {
    InventoryEntry entry = inventoryEntry(item);
    relative(entry.path);
    if (!listed.insert(platform::nfc(entry.path)).second) fail("Duplicate release path");
    return entry;
}

void requireHelper(const PathSet& listed) {
    if (!listed.contains(format::kHelperFile)) fail("Helper missing from inventory");
}

// The paths the entries name, as far as they are text: the files worth reading. Nothing is
// decided here; each entry is checked in its turn.
std::unordered_set<std::string> namedPaths(const platform::Json& files) {
    std::unordered_set<std::string> paths;
    for (const auto& item : files) {
        auto path = item.is_object() ? item.find("path") : item.end();
        if (path != item.end() && path->is_string()) paths.insert(path->get<std::string>());
    }
    return paths;
}

// Checks the listed files in inventory order: an entry's form, path and uniqueness, then its
// file's digest and size. The digest is the one read since the root was named, or, for a file
// the early reading did not read, one read now. Returns the listed paths, keyed by their
// canonical (NFC) form.
PathSet hashListedFiles(const ReleaseRoot& root, const platform::Json& files) {
    root.digests->narrowTo(namedPaths(files));
    PathSet listed;
    for (const auto& item : files) {
        InventoryEntry entry = listedEntry(item, listed);
        std::optional<platform::StreamDigest> read = root.digests->digestOf(entry.path);
        if (!read) read = platform::sha256OfDescriptor(openListedFile(root, entry.path).get());
        if (hex(read->digest) != entry.sha256 || read->size != entry.bytes) {
            fail("Release file modified: " + entry.path);
        }
    }
    return listed;
}

// What the walk found, measured against the listed paths: the listed paths met, and whether
// anything else was met. Unlisted files are not kept, so that memory stays bounded by the
// inventory whatever a release adds. Two stored names that are canonically equivalent are
// two files: the second one is unexpected, so that the sets can never match.
struct FoundFiles {
    PathSet listedMet;
    bool unexpected = false;
};

FoundFiles walkRelease(const ReleaseRoot& root, const PathSet& listed) {
    FoundFiles found;
    platform::FolderRealPaths realPaths;
    std::string prefix = root.real == "/" ? "/" : root.real + "/";
    bool opened = platform::walkTree(root.standardized, [&](const platform::WalkEntry& entry) {
        if (entry.symlink) fail("Release contains symlink");
        if (!entry.regular) return;
        auto real = realPaths.of(entry.path);
        if (!real) fail("Missing enumerated file");
        if (real->compare(0, prefix.size(), prefix) != 0) fail("File escapes release root");
        std::string key = platform::nfc(real->substr(prefix.size()));
        if (!listed.contains(key) || !found.listedMet.insert(std::move(key)).second) {
            found.unexpected = true;
        }
    });
    if (!opened) fail("Cannot inspect release root");
    return found;
}

}  // namespace

ReleaseRoot releaseRoot(const std::string& argument) {
    // An empty path names no folder; it is not the current folder.
    if (argument.empty()) fail("Missing release root");
    std::string standardized = platform::standardizePath(argument);
    auto real = platform::realPath(standardized);
    if (!real) fail("Missing release root");
    return {standardized, *real,
            std::make_unique<platform::FolderDigests>(standardized, platform::hashWorkers(),
                                                      kInventoryLimit)};
}

std::size_t checkInventory(const ReleaseRoot& root, const platform::Json& files) {
    PathSet listed = hashListedFiles(root, files);
    FoundFiles found = walkRelease(root, listed);
    requireHelper(listed);
    if (found.unexpected || found.listedMet.size() != listed.size()) {
        fail("Release inventory missing/unexpected files");
    }
    return listed.size();
}

std::size_t checkInventoryEntries(const platform::Json& files) {
    PathSet listed;
    for (const auto& item : files) listedEntry(item, listed);
    requireHelper(listed);
    return listed.size();
}

}  // namespace release
