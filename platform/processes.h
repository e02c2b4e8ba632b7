// The current user's running processes, as the system's process table shows them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct RunningProcess {
    pid_t pid;
    std::string executable;  // target of /proc/PID/exe; empty when it cannot be read
    std::string name;        // /proc/PID/comm without its line feed
};

// Every process in /proc whose real user id is this process's real user id. Processes that
// end while the list is read are left out.
std::vector<RunningProcess> currentUserProcesses();

}  // namespace platform
