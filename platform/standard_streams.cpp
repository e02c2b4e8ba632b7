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

namespace {

bool writeAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace

bool writeStandardOutput(std::string_view text) noexcept {
    return writeAll(STDOUT_FILENO, text);
}

bool writeStandardError(std::string_view text) noexcept {
    return writeAll(STDERR_FILENO, text);
}

}  // namespace platform
