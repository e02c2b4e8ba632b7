// Comparison of a release root with the manifest's inventory, file by file.
#pragma once

#include <memory>
#include <string>

#include "platform/folder_digests.h"
#include "platform/json.h"

namespace release {

// The release root as given (absolute, cleaned by text alone) and with every link resolved,
// and its files, read on every worker from the moment the root is named.
struct ReleaseRoot {
    std::string standardized;
    std::string real;
    std::unique_ptr<platform::FolderDigests> digests;
};

// Raises "Missing release root" when the real form cannot be resolved. Starts reading the
// files under the root, nothing of which is trusted or compared yet.
ReleaseRoot releaseRoot(const std::string& argument);

// Checks every listed file against the digests read (a file without one is opened and read
// here), decided in inventory order, then walks the root for unlisted files and links.
// Returns the number of listed paths.
std::size_t checkInventory(const ReleaseRoot& root, const platform::Json& files);

// The same checks of the entries alone, in inventory order, opening no file: each entry's form,
// path and uniqueness, then the helper among them. Returns the number of listed paths.
std::size_t checkInventoryEntries(const platform::Json& files);

}  // namespace release
