/*
 * Checks a parsed release manifest and its file list, and reports the first fault by throwing.
 * checkManifest covers the fixed members and needs a list that is not empty; checkInventoryEntries
 * covers what each entry says. Neither touches the disk or changes the manifest.
 */
#include "helper/manifest.h"

#include <algorithm>
#include <set>

#include "format/release_format.h"
#include "helper/failure.h"
#include "helper/json_reader.h"
#include "helper/semantic_version.h"
#include "platform/unicode.h"

namespace helper {
namespace {

[[noreturn]] void invalidManifest() {
    throw Failure("RELEASE", "Invalid release manifest");
}
[[noreturn]] void unsafeInventory() {
    throw Failure("RELEASE", "Unsafe manifest inventory");
}

// A missing or non-text version counts as the empty text.
std::string versionOf(const Json& manifest) {
    auto version = manifest.find("version");
    if (version == manifest.end() || !version->is_string()) return {};
    return version->get<std::string>();
}

bool isChannel(const Json& manifest) {
    return std::ranges::any_of(format::kChannels, [&](const char* channel) {
        return hasText(manifest, "channel", channel);
    });
}

// Upper case is refused because the digest is later compared as text with lower-case hex.
bool isLowerHexDigest(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// With "a/", the second round starts at the end of the text and finds an empty piece, so a
// trailing slash is bad just as "a//b" is. Names such as "..a" pass, since only whole pieces are
// compared.
bool hasBadPiece(const std::string& path) {
    for (std::size_t start = 0;;) {
        auto end = path.find('/', start);
        std::string piece = path.substr(start, end - start);
        if (piece.empty() || piece == "." || piece == "..") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// A relative path with "/" as separator: no leading "/", no backslash, no NUL, and no
// empty, "." or ".." piece.
bool isSafePath(const std::string& path) {
    // front() needs a non-empty text, which string() has ensured for the caller.
    return path.front() != '/' && path.find('\\') == std::string::npos &&
           path.find('\0') == std::string::npos && !hasBadPiece(path);
}

}  // namespace

const Json* inventoryOf(const Json& manifest) {
    auto files = manifest.find("files");
    if (files == manifest.end() || !files->is_array()) return nullptr;
    bool objects =
        std::all_of(files->begin(), files->end(), [](const Json& e) { return e.is_object(); });
    // Points into the manifest, which must outlive the result. An empty array gives a valid
    // pointer, so checkManifest tests for emptiness itself.
    return objects ? &*files : nullptr;
}

void checkManifest(const Json& manifest) {
    if (!hasText(manifest, "kind", format::kManifestKind)) invalidManifest();
    if (!hasText(manifest, "product", format::kProduct)) invalidManifest();
    // A missing version arrives as empty text and fails here, as its first piece is no number.
    if (!semanticVersion(versionOf(manifest))) invalidManifest();
    if (!hasText(manifest, "helper_version", format::kHelperVersion)) invalidManifest();
    if (integer(manifest, "helper_abi") != format::kHelperAbi) invalidManifest();
    if (!isChannel(manifest)) invalidManifest();
    const Json* files = inventoryOf(manifest);
    if (files == nullptr || files->empty()) invalidManifest();
}

void checkInventoryEntries(const Json& files) {
    std::set<std::string> seen;
    for (const Json& entry : files) {
        // Refuses extra members only; a missing one is caught by the typed reads below.
        fields(entry, {"path", "sha256", "bytes"});
        std::string path = string(entry, "path", kLongestInventoryPath);
        if (!isSafePath(path)) unsafeInventory();
        if (!seen.insert(platform::nfc(path)).second) unsafeInventory();
        std::string digest = string(entry, "sha256", 64);
        if (!isLowerHexDigest(digest)) unsafeInventory();
        // Called for its refusal alone; the size is compared with the file in verifyInventory.
        integer(entry, "bytes");
    }
}

}  // namespace helper
