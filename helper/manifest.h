// The helper's reading of a release manifest, after its signature has been proven.
#pragma once

#include <cstddef>

#include "platform/json.h"

namespace helper {

// The longest inventory path, in bytes of UTF-8.
constexpr std::size_t kLongestInventoryPath = 2048;

// The manifest's `files` when it is an array whose elements are all objects, else nullptr.
const platform::Json* inventoryOf(const platform::Json& manifest);

// The members the helper relies on: product, kind, version, helper version and interface,
// channel and a non-empty inventory. Raises "RELEASE" "Invalid release manifest" or
// "FORMAT" "Invalid helper_abi".
void checkManifest(const platform::Json& manifest);

// Every inventory entry in order: its member set, a safe relative path not listed before
// (under canonical equivalence), a lower-case hex digest and a size.
void checkInventoryEntries(const platform::Json& files);

}  // namespace helper
