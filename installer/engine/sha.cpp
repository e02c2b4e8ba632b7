#include "installer/engine/sha.h"

#include "platform/files.h"
#include "platform/sha256.h"

namespace installer {

std::string sha(const std::string& path) {
    platform::Descriptor file = platform::openForReading(path);
    return platform::hexLower(platform::sha256OfDescriptor(file.get()).digest);
}

}  // namespace installer
