/*
 * Measures a volume's free space in bytes through statvfs.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {

std::uint64_t freeSpace(const std::string& path) {
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0) throwErrno(path);
    // f_bavail counts blocks of f_frsize bytes, not of f_bsize.
    return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
}

}  // namespace platform
