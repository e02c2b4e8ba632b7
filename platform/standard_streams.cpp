#include "platform/standard_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"

namespace platform {

std::string readStandardInput(std::size_t limit) {
    std::string text;
    char buffer[65536];
    while (text.size() < limit) {
        ssize_t got = ::read(STDIN_FILENO, buffer, std::min(sizeof buffer, limit - text.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno("standard input");
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool writeStandardOutput(std::string_view text) noexcept {
    while (!text.empty()) {
        ssize_t put = ::write(STDOUT_FILENO, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace platform
