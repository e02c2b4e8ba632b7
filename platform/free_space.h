// Free space of a volume.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Bytes available to an unprivileged user on the volume that holds `path`:
// statvfs's f_bavail * f_frsize. Throws std::system_error when the query fails.
std::uint64_t freeSpace(const std::string& path);

}  // namespace platform
