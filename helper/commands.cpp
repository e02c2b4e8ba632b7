#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/json_reader.h"
#include "platform/files.h"

namespace helper {
namespace {

constexpr std::size_t kLongestCommand = 32;
constexpr std::size_t kLongestEnvelope = 2097152;

}  // namespace

Json Helper::run(const Json& request) const {
    std::string command = string(request, "command", kLongestCommand);
    if (command == "verifyRelease") return verifyRelease(request);
    throw Failure("COMMAND", "Unknown helper command");
}

// The envelope, and the folder `root_dir` when it is given as text; a `root_dir` of
// another type is not a folder to check. The folder is not checked again when it is the
// installation this run has just proven against the same manifest (the panel's usual
// request): that pass would read the same files against the same entries.
Json Helper::verifyRelease(const Json& request) const {
    fields(request, {"command", "envelope_json", "root_dir"});
    Json manifest = verifyEnvelope(string(request, "envelope_json", kLongestEnvelope));
    auto root = request.find("root_dir");
    if (root != request.end() && root->is_string()) {
        const auto& folder = root->get_ref<const std::string&>();
        if (!isProvenInstallation(manifest, folder)) verifyInventory(manifest, folder);
    }
    return {{"ok", true}, {"payload", std::move(manifest)}};
}

bool Helper::isProvenInstallation(const Json& manifest, const std::string& root) const {
    return installed_ && installed_->manifest == manifest &&
           platform::realPath(root) == installed_->root;
}

}  // namespace helper
