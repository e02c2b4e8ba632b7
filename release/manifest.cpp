/*
 * Turns a payload text into a checked Manifest and supplies the form checks its inventory entries
 * need. readManifest parses the text and tests the members in a fixed order; the first failing
 * test throws through fail, so that order decides which message a payload with several faults
 * gets. String members are read through text, which treats a wrong type like an absent member. The
 * file list leaves as JSON whose entries are known only to be objects; inventoryEntry and relative
 * each judge one entry or path.
 */
#include "release/manifest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "format/release_format.h"
#include "release/reject.h"

namespace release {
namespace {

using platform::Json;

constexpr const char* kBadManifest = "Invalid release purpose/inventory";

const std::set<std::string> kManifestMembers = {"product",    "kind",          "version",
                                                "channel",    "files",         "helper_version",
                                                "helper_abi", "apple_team_id", "archive"};

// Null for an absent member and for one that is not a string. The pointer leads into `object`, so
// it holds only while that object lives and the member stays unchanged.
const std::string* text(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return &found->get_ref<const std::string&>();
}

bool textEquals(const Json& object, const char* key, std::string_view wanted) {
    const std::string* value = text(object, key);
    return value != nullptr && *value == wanted;
}

bool isInventory(const Json& manifest) {
    auto files = manifest.find("files");
    if (files == manifest.end() || !files->is_array()) return false;
    if (files->empty() || files->size() > kInventoryLimit) return false;
    for (const auto& entry : *files) {
        if (!entry.is_object()) return false;
    }
    return true;
}

void checkHelperInterface(const Json& manifest) {
    auto abi = manifest.find("helper_abi");
    // Compared as a double, so an ABI written 2.0 matches 2, while the string "2" does not.
    bool abiMatches =
        abi != manifest.end() && abi->is_number() && abi->get<double>() == format::kHelperAbi;
    if (!textEquals(manifest, "helper_version", format::kHelperVersion) || !abiMatches) {
        fail("Unsupported helper ABI");
    }
}

// A manifest of the legacy version that carries either helper member is not legacy, and must then
// pass checkHelperInterface.
bool isLegacy(const Json& manifest) {
    return textEquals(manifest, "version", format::kLegacyVersion) &&
           !manifest.contains("helper_version") && !manifest.contains("helper_abi");
}

// A decimal integer without leading zeros: "0", or a digit 1-9 followed by digits.
bool isPlainNumber(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The JSON number as a 64-bit integer when it is one exactly.
std::optional<std::int64_t> exactInt64(const Json& number) {
    if (number.is_number_integer() && !number.is_number_unsigned()) {
        return number.get<std::int64_t>();
    }
    if (number.is_number_unsigned()) {
        auto value = number.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    double value = number.get<double>();
    // The bound is 2^63, the first double past the 64-bit range; casting it or more would be
    // undefined. 1e3 gives 1000, 1e19 gives no value. The caller has already refused fractions and
    // negatives.
    if (!(value < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace

bool isChannel(const std::string& channel) {
    return std::ranges::find(format::kChannels, channel) != format::kChannels.end();
}

// Three plain numbers separated by full stops. Checked by hand, in one pass over the text,
// so that a version of any length costs no more than reading it.
bool isReleaseVersion(std::string_view version) {
    for (int piece = 0; piece < 3; ++piece) {
        std::size_t end = piece < 2 ? version.find('.') : version.size();
        if (end == std::string_view::npos || !isPlainNumber(version.substr(0, end))) return false;
        // After the last piece, end + 1 is one past the size, and remove_prefix must not go beyond
        // it.
        version.remove_prefix(std::min(end + 1, version.size()));
    }
    return true;
}

Manifest readManifest(const std::string& trustedPayload, const Requirements& requirements) {
    Json manifest = platform::parseJsonDocument(trustedPayload);
    if (!manifest.is_object()) fail(kBadManifest);
    for (const auto& member : manifest.items()) {
        if (!kManifestMembers.contains(member.key())) fail(kBadManifest);
    }
    if (!textEquals(manifest, "product", format::kProduct)) fail(kBadManifest);
    if (!textEquals(manifest, "kind", format::kManifestKind)) fail(kBadManifest);
    const std::string* version = text(manifest, "version");
    if (version == nullptr || !isReleaseVersion(*version)) fail(kBadManifest);
    const std::string* channel = text(manifest, "channel");
    if (channel == nullptr || !isChannel(*channel)) fail(kBadManifest);
    if (!isInventory(manifest)) fail(kBadManifest);
    bool legacy = isLegacy(manifest);
    if (!legacy) checkHelperInterface(manifest);
    if (requirements.channel && *channel != *requirements.channel) {
        fail("Wrong required release channel");
    }
    const std::string* team = text(manifest, "apple_team_id");
    // A demanded team applies on every channel, and a manifest without one fails as a wrong team.
    if (requirements.team && (team == nullptr || *team != *requirements.team)) {
        fail("Wrong required Apple team");
    }
    std::optional<std::string> appleTeamId;
    if (*channel == format::kCustomerChannel) {
        // verifyRelease and checkReleaseFolder dereference the team of a customer manifest
        // unchecked, so it must be present here.
        if (team == nullptr) fail("Missing Apple team");
        appleTeamId = *team;
    }
    // `version` and `channel` point into `manifest`; moving out "files" leaves those members
    // alone.
    return Manifest{*version, *channel, legacy, appleTeamId, std::move(manifest["files"])};
}

InventoryEntry inventoryEntry(const Json& entry) {
    constexpr const char* kMalformed = "Malformed inventory entry";
    // Exactly three members, with all three names present, leaves no room for an unknown one.
    if (entry.size() != 3 || !entry.contains("path") || !entry.contains("sha256") ||
        !entry.contains("bytes")) {
        fail(kMalformed);
    }
    const Json& bytes = entry["bytes"];
    if (!entry["path"].is_string() || !entry["sha256"].is_string() || !bytes.is_number()) {
        fail(kMalformed);
    }
    double value = bytes.get<double>();
    // 12.0 passes as a whole number; 12.5 and -1 do not.
    if (value != std::floor(value) || value < 0) fail(kMalformed);
    return {entry["path"].get<std::string>(), entry["sha256"].get<std::string>(),
            exactInt64(bytes)};
}

void relative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) {
        fail("Unsafe release path");
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('/', start);
        std::string_view piece(path.data() + start,
                               (end == std::string::npos ? path.size() : end) - start);
        // An empty piece comes from a doubled or a trailing slash: "a//b" and "a/" both fail. A
        // name such as "..." passes.
        if (piece.empty() || piece == "." || piece == "..") fail("Unsafe release path");
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

}  // namespace release
