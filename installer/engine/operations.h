// The operations of an install that change the disk, and the facts it reads about the
// machine, as a seam: a test may stand in for one to make it fail, to end the process right
// after it, or to fake a fact. `real()` gives the system's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace installer {

struct InstallOperations {
    // Renames `from` to `to` on one volume, failing when anything stands at `to`.
    std::function<void(const std::string& from, const std::string& to)> move;
    // Removes an item with everything under it, never following a symbolic link.
    std::function<void(const std::string& path)> remove;
    // Creates one folder, its parent existing, with exactly the permissions 0700.
    std::function<void(const std::string& path)> createFolder;
    // Creates the file `path` with exactly 0600, writes `bytes` and flushes it to the disk.
    std::function<void(const std::string& path, const std::string& bytes)> writeDurably;
    // Flushes the entries of the folder `path` to the disk.
    std::function<void(const std::string& path)> syncFolder;
    // Bytes free on the volume that holds `path`.
    std::function<std::uint64_t(const std::string& path)> freeSpace;
    // The volume that holds the item `path` itself (a link is not followed).
    std::function<std::uint64_t(const std::string& path)> volumeOf;
    std::function<std::vector<platform::RunningProcess>()> runningProcesses;

    static InstallOperations real();
};

}  // namespace installer
