// The release envelope: its structural checks and the proof of its signature.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/release_format.h"
#include "platform/release_keys.h"

namespace release {

// The release keys an envelope may be signed with: the current key alone, or also any
// previous (retired) key of the build's table.
enum class AcceptedKeys { kCurrent, kCurrentAndPrevious };

// What the signature proof needs: the key the envelope names, and its two members, nothing
// of which is trusted yet.
struct UntrustedEnvelope {
    const platform::ReleaseKey* key;
    std::string payloadJson;
    std::string signature;
};

// The envelope file's bytes, at most format::kEnvelopeLimit + 1 of them. The path may name a link;
// what it leads to must be a regular file, opened without blocking, else "Invalid release
// envelope/trust root". Open and read errors pass through.
std::string readEnvelopeFile(const std::string& path);

// Size limit, JSON object, exactly alg/key_id/payload_json/signature with alg "RS256" and the
// id of an accepted key. Raises "Invalid release envelope/trust root"; syntax errors pass
// through.
UntrustedEnvelope readEnvelope(std::string_view fileBytes, AcceptedKeys accepted);

// Proves that `signature` signs the prefix followed by `payloadJson` with the key the
// envelope names. Returns the payload text, now trusted.
std::string proveSignature(const UntrustedEnvelope& envelope);

}  // namespace release
