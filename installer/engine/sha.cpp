#include "installer/engine/sha.h"

#include <system_error>

#include "platform/files.h"
#include "platform/sha256.h"

namespace installer {

std::string sha(const std::string& path) {
    std::optional<platform::Descriptor> file = platform::openRegularFile(path);
    if (!file) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                path + ": not a regular file");
    }
    return platform::hexLower(platform::sha256OfDescriptor(file->get()).digest);
}

}  // namespace installer
