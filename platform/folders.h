// Creation of folders.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// Creates `path` and every missing parent folder with the permissions `mode` (less the
// process's umask, as mkdir does); folders that exist are left as they are. Throws
// std::system_error when a folder cannot be created or a piece of the path exists as
// something other than a folder.
void createFolders(const std::string& path, mode_t mode);

// Creates the one folder `path` (its parent must exist) with exactly the permissions
// `mode`, whatever the process's umask. Throws std::system_error when it cannot be
// created, also when anything, even a dangling symbolic link, stands at `path`.
void createFolder(const std::string& path, mode_t mode);

}  // namespace platform
