// The verifier's manifest rules on arbitrary payload text, as if its signature held: the
// manifest, then every inventory entry and its path. Run once without requirements and
// once demanding a customer release of team DEVTEAM001.
#include "fuzz_text.h"
#include "release/manifest.h"
#include "release/reject.h"

namespace {

void readAll(const std::string& payload, const release::Requirements& requirements) {
    try {
        release::Manifest manifest = release::readManifest(payload, requirements);
        for (const auto& file : manifest.files) {
            try {
                release::relative(release::inventoryEntry(file).path);
            } catch (const release::Reject&) {
            }
        }
    } catch (const release::Reject&) {
    } catch (const nlohmann::json::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string payload(fuzz::text(data, size));
    readAll(payload, {});
    readAll(payload, {.channel = "customer", .team = "DEVTEAM001"});
    return 0;
}
