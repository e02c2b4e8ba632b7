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

// A new private folder (0700) under $TMPDIR, or /tmp when that is unset or empty, removed with
// everything in it when this goes out of scope (errors of the removal ignored). Throws
// std::system_error when it cannot be made.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace platform
