// The release envelope: its structural checks and the proof of its signature.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace release {

constexpr std::size_t kEnvelopeLimit = 8388608;
constexpr std::string_view kSignedPrefix = "VELMORA-RELEASE-V2\n";

// The two members that the signature proof needs. Nothing in them is trusted yet.
struct UntrustedEnvelope {
    std::string payloadJson;
    std::string signature;
};

// The envelope file's bytes, at most kEnvelopeLimit + 1 of them. The path may name a link;
// what it leads to must be a regular file, opened without blocking, else "Invalid release
// envelope/trust root". Open and read errors pass through.
std::string readEnvelopeFile(const std::string& path);

// Size limit, JSON object, exactly alg/key_id/payload_json/signature with alg "RS256" and the
// trusted key id. Raises "Invalid release envelope/trust root"; syntax errors pass through.
UntrustedEnvelope readEnvelope(std::string_view fileBytes);

// Proves that `signature` signs the prefix followed by `payloadJson` with the built-in
// release key. Returns the payload text, now trusted.
std::string proveSignature(const UntrustedEnvelope& envelope);

}  // namespace release
