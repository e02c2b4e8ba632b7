#include "platform/standard_streams.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace platform {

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
