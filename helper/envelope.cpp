/*
 * Turns an envelope's text into its checked manifest. The constructor imports the key once;
 * verifyEnvelope then checks fields, signer and signature before it parses the payload. A failed
 * step throws, so no partly checked manifest is returned.
 */
#include <string>

#include "format/release_format.h"
#include "helper/base64url.h"
#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/json_reader.h"
#include "helper/manifest.h"
#include "helper/public_key.h"
#include "platform/release_keys.h"

namespace helper {
namespace {

constexpr std::size_t kLongestPayload = 2097152;
constexpr std::size_t kLongestSignature = 65536;

// The span borrows the string's storage, so the string must outlive it.
std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Helper::Helper() : releaseKey_(publicKey(platform::currentReleaseKey().spki)) {}

Json Helper::verifyEnvelope(const std::string& text) const {
    Json envelope = object(text);
    fields(envelope, {"alg", "key_id", "payload_json", "signature"});
    if (!hasText(envelope, "alg", format::kSignatureAlgorithm))
        throw Failure("RELEASE", "Unknown release signer");
    if (!hasText(envelope, "key_id", platform::currentReleaseKey().id)) {
        throw Failure("RELEASE", "Unknown release signer");
    }
    std::string payload = string(envelope, "payload_json", kLongestPayload);
    // The signature covers the prefix and the payload's exact text, so the payload is kept as a
    // string until proven; parsing and rewriting it could change its bytes.
    std::string message = std::string(format::kSignedPrefix) + payload;
    platform::Bytes signature = unb64(string(envelope, "signature", kLongestSignature));
    if (!verify(bytes(message), signature, releaseKey_)) {
        throw Failure("RELEASE", "Release signature invalid");
    }
    Json manifest = object(payload);
    checkManifest(manifest);
    checkInventoryEntries(manifest.at("files"));
    return manifest;
}

}  // namespace helper
