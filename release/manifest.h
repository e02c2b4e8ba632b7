// The release manifest inside a proven envelope, and the form of its inventory entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace release {

constexpr std::size_t kInventoryLimit = 20000;

// Three decimal numbers without leading zeros, separated by full stops ("1.2.0").
bool isReleaseVersion(std::string_view version);

// "internal", "customer" or "assisted", in that case.
bool isChannel(const std::string& channel);

// What the command line demands of the manifest; each may be absent.
struct Requirements {
    std::optional<std::string> channel;
    std::optional<std::string> team;
};

struct Manifest {
    std::string version;
    std::string channel;
    bool legacy = false;
    std::optional<std::string> appleTeamId;  // present for the "customer" channel
    platform::Json files;                    // array of objects, 1 to 20,000 entries
};

// Reads the signed payload text. Raises "Invalid release purpose/inventory",
// "Unsupported helper ABI", "Wrong required release channel", "Wrong required Apple team"
// or "Missing Apple team"; syntax errors pass through.
Manifest readManifest(const std::string& trustedPayload, const Requirements& requirements);

struct InventoryEntry {
    std::string path;
    std::string sha256;
    // The listed size; absent when it lies beyond any size a file can have.
    std::optional<std::int64_t> bytes;
};

// Raises "Malformed inventory entry".
InventoryEntry inventoryEntry(const platform::Json& entry);

// Raises "Unsafe release path" unless `path` is a clean relative "/"-separated path.
void relative(const std::string& path);

}  // namespace release
