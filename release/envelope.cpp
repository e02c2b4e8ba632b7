/*
 * Takes a release envelope from file to proven payload in three steps: a bounded read, a
 * structural check that picks the key, and the signature proof. The structural check moves the
 * payload and signature texts out of the parsed JSON without judging them; the payload should be
 * used only as the proof returns it.
 */
#include "release/envelope.h"

#include <set>

#include "platform/files.h"
#include "platform/json.h"
#include "release/codec.h"
#include "release/reject.h"

namespace release {
namespace {

// Shared by the structural checks, so the message does not tell which of them failed.
constexpr const char* kBadEnvelope = "Invalid release envelope/trust root";

// A value of another type gives false; the key itself must exist, which the comparison of names
// ensures.
bool isText(const platform::Json& object, const char* key, std::string_view wanted) {
    const auto& value = object.at(key);
    return value.is_string() && value.get_ref<const std::string&>() == wanted;
}

// The key named by the envelope's key_id when it is one of the accepted keys, else nullptr.
const platform::ReleaseKey* acceptedKey(const platform::Json& keyID, AcceptedKeys accepted) {
    if (!keyID.is_string()) return nullptr;
    const platform::ReleaseKey* key = platform::findReleaseKey(keyID.get_ref<const std::string&>());
    if (key == nullptr || (!key->current && accepted == AcceptedKeys::kCurrent)) return nullptr;
    return key;
}

}  // namespace

std::string readEnvelopeFile(const std::string& path) {
    auto file = platform::openRegularFile(path, {.followLink = true});
    if (!file) fail(kBadEnvelope);
    // The read may return one byte more than the limit, which is how readEnvelope recognises an
    // oversized file.
    return platform::readUpTo(*file, format::kEnvelopeLimit, path);
}

UntrustedEnvelope readEnvelope(std::string_view fileBytes, AcceptedKeys accepted) {
    if (fileBytes.size() > format::kEnvelopeLimit) fail(kBadEnvelope);
    platform::Json envelope = platform::parseJsonDocument(fileBytes);
    if (!envelope.is_object()) fail(kBadEnvelope);
    std::set<std::string> names;
    for (const auto& member : envelope.items()) names.insert(member.key());
    // Equality of the sets refuses missing and additional members alike, so the lookups below find
    // their keys.
    if (names != std::set<std::string>{"alg", "key_id", "payload_json", "signature"}) {
        fail(kBadEnvelope);
    }
    if (!isText(envelope, "alg", format::kSignatureAlgorithm)) fail(kBadEnvelope);
    const platform::ReleaseKey* key = acceptedKey(envelope["key_id"], accepted);
    if (key == nullptr) fail(kBadEnvelope);
    if (!envelope["payload_json"].is_string()) fail(kBadEnvelope);
    if (!envelope["signature"].is_string()) fail(kBadEnvelope);
    return {key, std::move(envelope["payload_json"].get_ref<std::string&>()),
            std::move(envelope["signature"].get_ref<std::string&>())};
}

std::string proveSignature(const UntrustedEnvelope& envelope) {
    platform::RsaPublicKey key = publicKey(envelope.key->spki);
    // The signature covers the payload text as decoded from its JSON string, after the prefix, not
    // the bytes of the file.
    std::string message = std::string(format::kSignedPrefix) + envelope.payloadJson;
    Bytes signature = unbase64url(envelope.signature);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
    if (!key.verifySha256({bytes, message.size()}, signature)) {
        fail("Release manifest signature mismatch");
    }
    return envelope.payloadJson;
}

}  // namespace release
