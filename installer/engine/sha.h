// The streamed digest of a packed file.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/files.h"

namespace installer {

// A packed file opened for reading without following a final symbolic link; it must be a
// regular file. A missing, unreadable or irregular file throws the platform's
// std::system_error naming it.
platform::Descriptor openPackedFile(const std::string& path);

// SHA-256 of the packed file's contents (openPackedFile), read in 1 MiB chunks, as 64
// lower-case hex digits.
std::string sha(const std::string& path);

// The same digest of the open packed file `from`, read to its end, while every byte digested
// is written to the new file `to` (created with exactly `mode`; nothing may stand there). The
// copy therefore holds exactly what was digested, whatever happens to the file's name
// meanwhile. Read and write errors throw the platform's std::system_error.
std::string shaWhileCopying(const platform::Descriptor& from, const std::string& to, mode_t mode);

}  // namespace installer
