// The release manifest a release envelope carries, and what the panel's helper requires of its
// inventory.
#pragma once

#include <string>
#include <vector>

#include "format/release_format.h"
#include "platform/json.h"

namespace installer {

// The helper executable inside the release folder, and the files the panel's helper requires
// its installation's inventory to list (format/release_format.h).
using format::kHelperFile;
using format::kRuntimeFiles;

// The manifest the release envelope at `envelope` carries, read without proving its signature.
// Raises the platform's errors when the file cannot be read or is not JSON, and the JSON
// library's when its payload_json is not a text.
platform::Json envelopeManifest(const std::string& envelope);

// The runtime files that the manifest's inventory does not list, in the order above.
std::vector<std::string> unlistedRuntimeFiles(const platform::Json& manifest);

}  // namespace installer
