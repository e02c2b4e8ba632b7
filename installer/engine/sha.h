// The streamed digest of a packed file.
#pragma once

#include <string>

namespace installer {

// SHA-256 of the file's contents, read in 1 MiB chunks, as 64 lower-case hex digits. The
// file is opened without following a final symbolic link and must be a regular file; a
// missing, unreadable or irregular file throws the platform's std::system_error.
std::string sha(const std::string& path);

}  // namespace installer
