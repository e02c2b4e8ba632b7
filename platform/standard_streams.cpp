#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {

void reserveStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open gives the lowest free descriptor: `fd`, since those below it are open.
        if (::open("/dev/null", O_RDWR) < 0) throwErrno("/dev/null");
    }
}

std::string readStandardInput(std::size_t limit) {
    // Standard input is borrowed for the read, never closed here.
    Descriptor input(STDIN_FILENO);
    struct KeepOpen {
        Descriptor& input;
        ~KeepOpen() { input.release(); }
    } keepOpen{input};
    return readUpTo(input, limit, "standard input");
}

bool writeStandardOutput(std::string_view text) noexcept {
    return writeWhole(STDOUT_FILENO, text);
}

bool writeStandardError(std::string_view text) noexcept {
    return writeWhole(STDERR_FILENO, text);
}

}  // namespace platform
