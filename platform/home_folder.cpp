/*
 * Finds the user's home folder, from the environment first and then from the password database.
 */
#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/system_errors.h"

namespace platform {

std::string homeFolder() {
    const char* variable = std::getenv("HOME");
    if (variable != nullptr && variable[0] == '/') return variable;
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no size to suggest.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
        // getpwuid_r returns 0 when no entry matches, hence ENOENT.
        throwError(error != 0 ? error : ENOENT, "home folder");
    }
    // pw_dir points into `buffer`; the returned string is a copy that outlives it.
    return entry.pw_dir;
}

}  // namespace platform
