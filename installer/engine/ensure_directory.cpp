#include "installer/engine/ensure_directory.h"

#include <sys/stat.h>

#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace installer {
namespace {

void examine(const std::string& location) {
    struct stat followed {};
    if (::stat(location.c_str(), &followed) != 0) {
        platform::createFolder(location, 0700);
        return;
    }
    struct stat itself = platform::statNoFollow(location);
    if (!S_ISDIR(followed.st_mode) || !S_ISDIR(itself.st_mode)) reject(messages::kUnsafeFolder);
}

}  // namespace

void ensureDirectory(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string location = path.substr(0, end);
        if (!location.empty() && location.back() != '/') examine(location);
        if (end == std::string::npos) break;
    }
}

}  // namespace installer
