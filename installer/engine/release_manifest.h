// The release manifest a release envelope carries, and what the panel's helper requires of its
// inventory.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/json.h"

namespace installer {

// The helper executable, inside the release folder.
inline constexpr const char* kHelperFile = "native/velmora-helper";
// The files the panel's helper requires its installation's inventory to list: without either
// it answers every request with "Incomplete runtime inventory".
inline constexpr std::array<const char*, 2> kRuntimeFiles = {kHelperFile, "host/bootstrap.jsx"};

// The manifest the release envelope at `envelope` carries, read without proving its signature.
// Raises the platform's errors when the file cannot be read or is not JSON, and the JSON
// library's when its payload_json is not a text.
platform::Json envelopeManifest(const std::string& envelope);

// The runtime files that the manifest's inventory does not list, in the order above.
std::vector<std::string> unlistedRuntimeFiles(const platform::Json& manifest);

}  // namespace installer
