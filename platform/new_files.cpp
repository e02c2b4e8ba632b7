/*
 * Creates or opens files for writing, settles their permissions through the descriptor, and
 * flushes files and folders to disk. For a new file to survive a power cut, writeNewFileDurably
 * comes first, then syncFolder on its folder.
 */
#include "platform/new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_errors.h"

namespace platform {
namespace {

void syncDescriptor(const Descriptor& file, const std::string& path) {
    if (::fsync(file.get()) != 0) throwErrno(path);
}

}  // namespace

Descriptor createNewFile(const std::string& path, mode_t mode) {
    Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    // open's mode is cut by the umask, fchmod's is not: under umask 077, 0644 would stay 0600.
    if (!file || ::fchmod(file.get(), mode) != 0) throwErrno(path);
    return file;
}

void writeNewFileDurably(const std::string& path, std::string_view bytes, mode_t mode) {
    Descriptor file = createNewFile(path, mode);
    if (!writeWhole(file.get(), bytes)) throwErrno(path);
    syncDescriptor(file, path);
}

Descriptor openOwnFileForAppending(const std::string& path, mode_t mode) {
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of waiting for one.
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor file(::open(path.c_str(), flags, mode));
    if (!file) throwErrno(path);
    // Asked of the descriptor, so the file checked is the file returned, even if the name changes
    // meanwhile.
    struct stat attributes = attributesOf(file, path);
    if (!S_ISREG(attributes.st_mode) || attributes.st_uid != ::geteuid()) {
        errno = EINVAL;
        throwErrno(path);
    }
    if ((attributes.st_mode & 07777) != mode && ::fchmod(file.get(), mode) != 0) {
        throwErrno(path);
    }
    return file;
}

void syncFolder(const std::string& path) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) throwErrno(path);
    syncDescriptor(folder, path);
}

}  // namespace platform
