// The verifier's envelope reading, with every key of the build's table accepted, and the proof
// of its signature, on arbitrary file bytes.
// Reject and the JSON library's errors (syntax, a number beyond range) are the documented
// answers; anything else escaping is a bug.
#include "fuzz_text.h"
#include "platform/json.h"
#include "platform/release_keys.h"
#include "release/envelope.h"
#include "release/reject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes = fuzz::withKeyId(fuzz::text(data, size), platform::currentReleaseKey().id);
    try {
        release::UntrustedEnvelope envelope =
            release::readEnvelope(bytes, release::AcceptedKeys::kCurrentAndPrevious);
        release::proveSignature(envelope);
    } catch (const release::Reject&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
