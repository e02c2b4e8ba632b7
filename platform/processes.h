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
    std::string identifier;  // programIdentifier(executable)
};

// Every process in /proc whose real user id is this process's real user id, except this
// process itself. Processes that end while the list is read are left out.
std::vector<RunningProcess> currentUserProcesses();

// The name the program at `executable` goes by: the identifier (CFBundleIdentifier) of the
// application bundle it lies in (an executable X.app/Contents/MacOS/FILE of the bundle
// X.app), or, outside a bundle or when the bundle's Info.plist gives no identifier, the last
// component of `executable`. Never the folders above the executable.
std::string programIdentifier(const std::string& executable);

}  // namespace platform
