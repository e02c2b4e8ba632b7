// Files created afresh, and writes that outlive a power cut.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

// Creates the file `path`, open for writing, with exactly the permissions `mode` whatever
// the umask. Fails with EEXIST when anything, even a dangling symbolic link, stands there.
// Throws std::system_error.
Descriptor createNewFile(const std::string& path, mode_t mode);

// Creates `path` as above, writes `bytes` and flushes the file to the disk before returning.
// The file's name is durable only once its folder has been flushed too (`syncFolder`).
void writeNewFileDurably(const std::string& path, std::string_view bytes, mode_t mode);

// Opens the file `path` for appending, creating it when missing, without following a final
// link and without blocking. It must be a regular file of this user's (otherwise EINVAL), and
// it has exactly the permissions `mode` afterwards. Throws std::system_error.
Descriptor openOwnFileForAppending(const std::string& path, mode_t mode);

// Flushes a folder's entries to the disk: the creations, renames and removals made in it so
// far survive a power cut once this returns. Throws std::system_error.
void syncFolder(const std::string& path);

}  // namespace platform
