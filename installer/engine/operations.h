// The operations of an install that a test may stand in for: moves and removals (to make one
// fail, or to end the process right after one), the free space, and the running processes.
// `real()` gives the system's own.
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
    // Bytes free on the volume that holds `path`.
    std::function<std::uint64_t(const std::string& path)> freeSpace;
    std::function<std::vector<platform::RunningProcess>()> runningProcesses;

    static InstallOperations real();
};

}  // namespace installer
