// Creation of a folder and its missing parents.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// Creates `path` and every missing parent folder with exactly the permissions `mode`
// (whatever the process's umask); folders that exist are left as they are. Throws
// std::system_error when a folder cannot be created or a piece of the path exists as
// something other than a folder.
void createFolders(const std::string& path, mode_t mode);

}  // namespace platform
