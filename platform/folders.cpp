#include "platform/folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/files.h"
#include "platform/remove_tree.h"
#include "platform/system_errors.h"

namespace platform {
namespace {

void createFolderIfMissing(const std::string& path, mode_t mode) {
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
        createFolderIfMissing(absolute.substr(0, end), mode);
    }
    if (absolute != "/") createFolderIfMissing(absolute, mode);
}

void createFolder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) throwErrno(path);
    // mkdir applies the umask; the new folder is set to `mode` through a descriptor, so a
    // link swapped in at its name is never followed.
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder || ::fchmod(folder.get(), mode) != 0) throwErrno(path);
}

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/velmora-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throwErrno(pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    try {
        removeTree(path_);
    } catch (const std::exception&) {
        // What cannot be removed stays in the temporary folder, which the system clears.
    }
}

}  // namespace platform
