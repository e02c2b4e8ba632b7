#include "installer/engine/sha.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/new_files.h"
#include "platform/sha256.h"
#include "platform/system_errors.h"

namespace installer {

namespace {

platform::Descriptor openPackedFile(const std::string& path) {
    std::optional<platform::Descriptor> file = platform::openRegularFile(path);
    if (!file) platform::throwError(EINVAL, path + ": not a regular file");
    return std::move(*file);
}

}  // namespace

std::string sha(const std::string& path) {
    platform::Descriptor file = openPackedFile(path);
    return platform::hexLower(platform::sha256OfDescriptor(file.get()).digest);
}

std::string shaWhileCopying(const std::string& from, const std::string& to, mode_t mode) {
    platform::Descriptor file = openPackedFile(from);
    platform::Descriptor copy = platform::createNewFile(to, mode);
    return platform::hexLower(platform::sha256OfDescriptor(file.get(), copy.get()).digest);
}

}  // namespace installer
