#include "manifest.h"

#include "options.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/sha256.h"
#include "release_tree.h"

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

Json inventoryOf(const std::string& root) {
    Json inventory = Json::array();
    for (const TreeEntry& entry : releaseTree(root)) {
        if (!entry.folder) inventory.push_back(inventoryEntry(entry.path, entry.relative));
    }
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
