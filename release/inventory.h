// Comparison of a release root with the manifest's inventory, file by file.
#pragma once

#include <string>

#include "platform/json.h"

namespace release {

// The release root as given (absolute, cleaned by text alone) and with every link resolved.
struct ReleaseRoot {
    std::string standardized;
    std::string real;
};

// Raises "Missing release root" when the real form cannot be resolved.
ReleaseRoot releaseRoot(const std::string& argument);

// Hashes every listed file, on every worker but decided in inventory order, then walks the
// root for unlisted files and links. Returns the number of listed paths.
std::size_t checkInventory(const ReleaseRoot& root, const platform::Json& files);

// The same checks of the entries alone, in inventory order, opening no file: each entry's form,
// path and uniqueness, then the helper among them. Returns the number of listed paths.
std::size_t checkInventoryEntries(const platform::Json& files);

}  // namespace release
