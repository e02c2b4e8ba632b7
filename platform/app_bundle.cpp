/*
 * Reads a bundle's identifier and version through libplist, and separately works out the running
 * program's resources folder from its path alone. Expected misfits, such as an oversized or
 * malformed property list, come back as nullopt, while file errors pass through as exceptions.
 */
#include "platform/app_bundle.h"

#include <plist/plist.h>

#include <memory>

#include "platform/executable_path.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr std::size_t kInfoLimit = 1024 * 1024;
constexpr std::size_t kPathLimit = 65536;

using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, void (*)(plist_t)>;

// The string value of `key` in the dictionary, empty when absent or of another type.
std::string stringValue(plist_t dictionary, const char* key) {
    plist_t node = plist_dict_get_item(dictionary, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return "";
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // libplist keeps ownership of this text, so it is copied before the caller's tree is freed.
    return text == nullptr ? "" : std::string(text, length);
}

}  // namespace

std::optional<BundleInfo> readBundleInfo(const std::string& bundle) {
    std::string path = joinPath(bundle, "Contents/Info.plist");
    std::optional<Descriptor> file = openRegularFile(path);
    if (!file) return std::nullopt;
    std::string bytes = readUpTo(*file, kInfoLimit, path);
    // Exactly 1,048,576 bytes still pass. The bound also keeps the cast to uint32_t below
    // lossless.
    if (bytes.empty() || bytes.size() > kInfoLimit) return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    // The parser's return code is not needed: after a failure the pointer is null, which the next
    // test catches.
    Plist root(parsed, &plist_free);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
    return BundleInfo{stringValue(root.get(), "CFBundleIdentifier"),
                      stringValue(root.get(), "CFBundleShortVersionString")};
}

std::optional<std::string> mainBundleResources() {
    std::optional<std::string> executable = executablePath(kPathLimit);
    if (!executable) return std::nullopt;
    std::optional<std::string> real = realPath(*executable);
    if (!real) return std::nullopt;
    // /A/X.app/Contents/MacOS/program is cut to /A/X.app/Contents/MacOS, and the joined path
    // cleans to /A/X.app/Contents/Resources.
    std::string folder = real->substr(0, real->rfind('/'));
    return standardizePath(folder + "/../Resources");
}

}  // namespace platform
