#include "platform/executable_path.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {

std::optional<std::string> executablePath(std::size_t limit) {
    std::size_t size = std::min<std::size_t>(256, limit);
    for (;;) {
        std::vector<char> buffer(size, '\0');
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) return std::nullopt;
        // A result that fills the buffer may have been cut short; one that leaves room for
        // the terminating NUL is whole.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        if (size == limit) return std::nullopt;
        size = std::min(size * 2, limit);
    }
}

}  // namespace platform
