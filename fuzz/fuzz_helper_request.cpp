// The helper's request path on arbitrary standard-input bytes: the strict JSON reader, field
// access, the command dispatch (without the check of the installed release, which needs an
// installation), and the manifest checks on the same object. Failure values and JSON errors
// are the documented answers; anything else escaping is a bug.
#include <optional>

#include "fuzz_text.h"
#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/json_reader.h"
#include "helper/manifest.h"
#include "platform/release_keys.h"

namespace {

template <typename Step>
void answer(Step step) {
    try {
        step();
    } catch (const helper::Failure&) {
    } catch (const nlohmann::json::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const helper::Helper kHelper;
    std::string bytes = fuzz::withKeyId(fuzz::text(data, size), platform::currentReleaseKey().id);
    std::optional<helper::Json> request;
    answer([&] { request = helper::object(bytes); });
    if (!request) return 0;
    // What the reader accepted, the response writer can write.
    helper::json(*request);
    answer([&] { helper::string(*request, "envelope_json"); });
    answer([&] { helper::integer(*request, "bytes"); });
    answer([&] { helper::fields(*request, {"command", "envelope_json", "root_dir"}); });
    answer([&] { kHelper.run(*request); });
    answer([&] {
        helper::checkManifest(*request);
        helper::checkInventoryEntries(request->at("files"));
    });
    return 0;
}
