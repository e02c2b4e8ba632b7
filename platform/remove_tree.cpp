#include "platform/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {
namespace {

// Empties the folder open as `folderFd`; `path` names it in errors.
void removeContents(int folderFd, const std::string& path) {
    for (const std::string& name : entryNames(folderFd, path)) {
        std::string child = joinPath(path, name);
        struct stat attributes {};
        if (::fstatat(folderFd, name.c_str(), &attributes, AT_SYMLINK_NOFOLLOW) != 0) {
            throwErrno(child);
        }
        if (S_ISDIR(attributes.st_mode)) {
            Descriptor childFd(
                ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!childFd) throwErrno(child);
            removeContents(childFd.get(), child);
        }
        int flags = S_ISDIR(attributes.st_mode) ? AT_REMOVEDIR : 0;
        if (::unlinkat(folderFd, name.c_str(), flags) != 0) throwErrno(child);
    }
}

}  // namespace

void removeTree(const std::string& path) {
    struct stat attributes = statNoFollow(path);
    if (S_ISDIR(attributes.st_mode)) {
        Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) throwErrno(path);
        removeContents(folder.get(), path);
        if (::rmdir(path.c_str()) != 0) throwErrno(path);
    } else if (::unlink(path.c_str()) != 0) {
        throwErrno(path);
    }
}

}  // namespace platform
