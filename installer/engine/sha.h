// The streamed digest of a packed file.
#pragma once

#include <sys/types.h>

#include <string>

namespace installer {

// SHA-256 of the file's contents, read in 1 MiB chunks, as 64 lower-case hex digits. The
// file is opened without following a final symbolic link and must be a regular file; a
// missing, unreadable or irregular file throws the platform's std::system_error.
std::string sha(const std::string& path);

// The same digest of `from`, read once from one descriptor, while every byte digested is
// written to the new file `to` (created with exactly `mode`; nothing may stand there). The
// copy therefore holds exactly what was digested, whatever happens to `from` meanwhile.
std::string shaWhileCopying(const std::string& from, const std::string& to, mode_t mode);

}  // namespace installer
