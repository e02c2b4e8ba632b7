#include "manifest.h"

#include <algorithm>

#include "options.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/sha256.h"

namespace velmora_release {
namespace {

using platform::Json;

Json inventoryEntry(const std::string& path, const std::string& relative) {
    auto file = platform::openRegularFile(path);
    if (!file) throw ToolError(path + ": only regular files and folders can be released");
    platform::StreamDigest streamed = platform::sha256OfDescriptor(file->get());
    return {{"path", relative},
            {"sha256", platform::hexLower(streamed.digest)},
            {"bytes", streamed.size}};
}

// Every regular file under the root, sorted by path. Links and special files are refused:
// a release may hold only what its inventory can describe.
Json inventoryOf(const std::string& root) {
    std::vector<std::pair<std::string, std::string>> files;
    bool opened = platform::walkTree(root, [&](const platform::WalkEntry& entry) {
        if (entry.symlink) throw ToolError(entry.path + ": symbolic links cannot be released");
        if (entry.regular) {
            files.emplace_back(entry.relative, entry.path);
        } else if (!entry.folder) {
            throw ToolError(entry.path + ": only regular files and folders can be released");
        }
    });
    if (!opened) throw ToolError(root + ": not a readable folder");
    std::sort(files.begin(), files.end());
    Json inventory = Json::array();
    for (const auto& [relative, path] : files) inventory.push_back(inventoryEntry(path, relative));
    return inventory;
}

}  // namespace

std::string manifestCommand(const std::vector<std::string>& arguments) {
    Options options(arguments, {"--root", "--version", "--channel", "--team"}, {"--legacy"});
    Json manifest = {{"product", "velmora-panel"},
                     {"kind", "release-manifest"},
                     {"version", options.required("--version")},
                     {"channel", options.required("--channel")}};
    std::string root = options.required("--root");
    if (!options.flag("--legacy")) {
        manifest["helper_version"] = "2.0.0";
        manifest["helper_abi"] = 2;
    }
    if (auto team = options.optional("--team")) manifest["apple_team_id"] = *team;
    manifest["files"] = inventoryOf(root);
    return platform::writeJson(manifest) + "\n";
}

}  // namespace velmora_release
