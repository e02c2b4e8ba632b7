/*
 * Lists the current user's processes from /proc and derives an identifier for each executable. The
 * listing takes the numeric folders, drops this process and those of other users, then reads the
 * name and the executable link of the rest. Processes may end at any moment in between, so a
 * failed read yields an empty result or skips the entry instead of ending the listing.
 */
#include "platform/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string_view>

#include "platform/app_bundle.h"
#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {
namespace {

constexpr std::size_t kSmallFileLimit = 65536;

// Turns a system error into an empty result, because a process can vanish between being listed and
// being read.
std::optional<std::string> readProcFile(const std::string& path) {
    try {
        return readFileUpTo(path, kSmallFileLimit);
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
        // The line holds the real, effective, saved and file system ids in that order: "Uid: 1000
        // 0 0 0" gives 1000, the first.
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
    // readlink cuts a long target without an error, so a completely filled buffer may hold only
    // part of the path and counts as unreadable.
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) return "";
    target.resize(static_cast<std::size_t>(length));
    return target;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The bundle X.app of an executable X.app/Contents/MacOS/FILE; empty for any other path.
std::string enclosingBundle(const std::string& executable) {
    constexpr std::string_view kInside = "/Contents/MacOS";
    std::size_t slash = executable.rfind('/');
    if (slash == std::string::npos) return "";
    std::string_view folder = std::string_view(executable).substr(0, slash);
    if (!endsWith(folder, kInside)) return "";
    // For /opt/X.app/Contents/MacOS/run, the folder is /opt/X.app/Contents/MacOS, the bundle
    // /opt/X.app and the name X.app. A folder called just ".app" is refused by the length check.
    std::string_view bundle = folder.substr(0, folder.size() - kInside.size());
    std::string_view name = bundle.substr(bundle.rfind('/') + 1);
    return name.size() > 4 && endsWith(name, ".app") ? std::string(bundle) : "";
}

std::string bundleIdentifier(const std::string& bundle) {
    try {
        std::optional<BundleInfo> info = readBundleInfo(bundle);
        return info ? info->identifier : "";
    } catch (const std::system_error&) {
        return "";  // no readable Info.plist
    }
}

// /proc also holds entries that are not processes; only names made of digits alone pass, which
// lets the caller convert them with std::stol.
bool isProcessId(const char* name) {
    if (*name == '\0') return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

}  // namespace

std::string programIdentifier(const std::string& executable) {
    std::string bundle = enclosingBundle(executable);
    std::string identifier = bundle.empty() ? "" : bundleIdentifier(bundle);
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole string is kept; an
    // empty path stays empty.
    return identifier.empty() ? executable.substr(executable.rfind('/') + 1) : identifier;
}

std::vector<RunningProcess> currentUserProcesses() {
    std::optional<FolderListing> proc = FolderListing::open("/proc", Links::followed);
    if (!proc) throwErrno("/proc");
    uid_t user = ::getuid();
    pid_t self = ::getpid();
    std::vector<RunningProcess> found;
    while (const dirent* entry = proc->next()) {
        if (!isProcessId(entry->d_name)) continue;
        auto pid = static_cast<pid_t>(std::stol(entry->d_name));
        std::string folder = std::string("/proc/") + entry->d_name;
        // An empty optional compares unequal to any user id, so a process whose status cannot be
        // read is skipped too.
        if (pid == self || realUserId(folder) != user) continue;
        std::optional<std::string> name = readProcFile(folder + "/comm");
        if (!name) continue;
        if (!name->empty() && name->back() == '\n') name->pop_back();
        std::string executable = linkTarget(folder + "/exe");
        // Must come before the push below, which moves `executable` away.
        std::string identifier = programIdentifier(executable);
        found.push_back({pid, std::move(executable), std::move(*name), std::move(identifier)});
    }
    return found;
}

}  // namespace platform
