// Comparison of a release root with the manifest's inventory, file by file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace release {

constexpr const char* kHelperPath = "native/velmora-helper";

// The release root as given (absolute, cleaned by text alone) and with every link resolved.
struct ReleaseRoot {
    std::string standardized;
    std::string real;
};

// Raises "Missing release root" when the real form cannot be resolved.
ReleaseRoot releaseRoot(const std::string& argument);

struct FileDigest {
    std::string digest;  // lower-case hex SHA-256
    std::int64_t size;   // bytes actually read
};

// Raises "Nonregular release file"; attribute and open errors pass through.
FileDigest fileDigest(const std::string& file);

// Hashes every listed file in order, then walks the root for unlisted files and links.
// Returns the number of listed paths.
std::size_t checkInventory(const ReleaseRoot& root, const platform::Json& files);

}  // namespace release
