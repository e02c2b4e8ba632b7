#include "platform/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>

#include "platform/files.h"

namespace platform {
namespace {

constexpr std::size_t kSmallFileLimit = 65536;

std::optional<std::string> readProcFile(const std::string& path) {
    try {
        return readFileUpTo(path, kSmallFileLimit, false);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The real user id from the "Uid:" line of /proc/PID/status.
std::optional<uid_t> realUserId(const std::string& folder) {
    std::optional<std::string> status = readProcFile(folder + "/status");
    if (!status) return std::nullopt;
    std::istringstream lines(*status);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long real = 0;
        if (fields >> real) return static_cast<uid_t>(real);
    }
    return std::nullopt;
}

std::string linkTarget(const std::string& path) {
    std::string target(4096, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) return "";
    target.resize(static_cast<std::size_t>(length));
    return target;
}

bool isProcessId(const char* name) {
    if (*name == '\0') return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

}  // namespace

std::vector<RunningProcess> currentUserProcesses() {
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
    if (!proc) throwErrno("/proc");
    uid_t self = ::getuid();
    std::vector<RunningProcess> found;
    while (dirent* entry = ::readdir(proc.get())) {
        if (!isProcessId(entry->d_name)) continue;
        std::string folder = std::string("/proc/") + entry->d_name;
        if (realUserId(folder) != self) continue;
        std::optional<std::string> name = readProcFile(folder + "/comm");
        if (!name) continue;
        if (!name->empty() && name->back() == '\n') name->pop_back();
        found.push_back({static_cast<pid_t>(std::stol(entry->d_name)), linkTarget(folder + "/exe"),
                         std::move(*name)});
    }
    return found;
}

}  // namespace platform
