// The path of the running executable, as the kernel reports it (/proc/self/exe).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The link text of /proc/self/exe, read into a buffer that grows up to `limit` bytes
// (room for a terminating NUL included). nullopt when the link cannot be read or the path
// needs more room than `limit`.
std::optional<std::string> executablePath(std::size_t limit);

}  // namespace platform
