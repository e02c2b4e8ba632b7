#include "installer/engine/ensure_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace installer {
namespace {

// `followed` holds the attributes of what the location leads to.
void refuseUnlessRealFolder(const std::string& location, const struct stat& followed) {
    if (!S_ISDIR(followed.st_mode) || !S_ISDIR(platform::statNoFollow(location).st_mode)) {
        reject(messages::kUnsafeFolder);
    }
}

// Two installs started together may both find a folder missing; the one whose creation
// comes second finds the other's folder there, which is as good as its own.
void createOrAcceptOther(const std::string& location, const CreateFolder& create) {
    try {
        create(location);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::file_exists) throw;
        struct stat made = platform::statNoFollow(location);
        if (!S_ISDIR(made.st_mode) || made.st_uid != ::geteuid()) throw;
    }
}

void examine(const std::string& location, const CreateFolder& create) {
    std::optional<struct stat> followed =
        platform::attributesIfPresent(location, platform::Links::followed);
    if (!followed) return createOrAcceptOther(location, create);
    refuseUnlessRealFolder(location, *followed);
}

}  // namespace

void createPrivateFolder(const std::string& path) {
    platform::createFolder(path, 0700);
}

void ensureDirectory(const std::string& path, const CreateFolder& create) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string location = path.substr(0, end);
        if (!location.empty() && location.back() != '/') examine(location, create);
        if (end == std::string::npos) break;
    }
}

}  // namespace installer
