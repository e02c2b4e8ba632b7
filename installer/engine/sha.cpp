/*
 * Opens packed files and digests them through the open descriptor, with or without copying, so
 * replacing the name midway does not change what is read.
 */
#include "installer/engine/sha.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/new_files.h"
#include "platform/sha256.h"
#include "platform/system_errors.h"

namespace installer {

platform::Descriptor openPackedFile(const std::string& path) {
    std::optional<platform::Descriptor> file = platform::openRegularFile(path);
    if (!file) platform::throwError(EINVAL, path + ": not a regular file");
    return std::move(*file);
}

std::string sha(const std::string& path) {
    platform::Descriptor file = openPackedFile(path);
    return platform::hexLower(platform::sha256OfDescriptor(file.get()).digest);
}

std::string shaWhileCopying(const platform::Descriptor& from, const std::string& to, mode_t mode) {
    // The copy already stands at `to` when the digest is returned; copyPinned must match it before
    // the copy is used.
    platform::Descriptor copy = platform::createNewFile(to, mode);
    return platform::hexLower(platform::sha256OfDescriptor(from.get(), copy.get()).digest);
}

}  // namespace installer
