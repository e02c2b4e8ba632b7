#include "platform/folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files.h"

namespace platform {
namespace {

void createFolder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) == 0) return;
    if (errno != EEXIST) throwErrno(path);
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0) throwErrno(path);
    if (!S_ISDIR(attributes.st_mode)) {
        errno = ENOTDIR;
        throwErrno(path);
    }
}

}  // namespace

void createFolders(const std::string& path, mode_t mode) {
    std::string absolute = standardizePath(path);
    for (std::size_t end = absolute.find('/', 1); end != std::string::npos;
         end = absolute.find('/', end + 1)) {
        createFolder(absolute.substr(0, end), mode);
    }
    if (absolute != "/") createFolder(absolute, mode);
}

}  // namespace platform
