// The verifier's envelope reading and the proof of its signature, on arbitrary file bytes.
// Reject and the JSON library's errors (syntax, a number beyond range) are the documented
// answers; anything else escaping is a bug.
#include "fuzz_text.h"
#include "platform/json.h"
#include "release/envelope.h"
#include "release/reject.h"
#include "release/release_trust.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes = fuzz::withKeyId(fuzz::text(data, size), release::ReleaseTrust::keyID);
    try {
        release::UntrustedEnvelope envelope = release::readEnvelope(bytes);
        release::proveSignature(envelope);
    } catch (const release::Reject&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
