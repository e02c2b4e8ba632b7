// The fast JSON reader against nlohmann/json's parser on the same bytes: whatever the reader
// returns must be exactly the library's value, numbers of the same kind included, and it must
// return nothing for a text the library refuses. Texts nested deeper than the callers allow
// are left out, as its callers refuse them before it reads.
#include <cstdlib>
#include <optional>

#include "fuzz_text.h"
#include "platform/fast_json.h"
#include "platform/json.h"

namespace {

using platform::Json;

void require(bool holds) {
    if (!holds) std::abort();
}

// Equal values whose every number is of the same kind: Json's == holds 1u == 1 == 1.0.
bool sameValue(const Json& a, const Json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto ai = a.begin(), bi = b.begin(); ai != a.end(); ++ai, ++bi) {
            if (ai.key() != bi.key() || !sameValue(*ai, *bi)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

bool shallow(std::string_view text) {
    std::size_t open = 0;
    for (char c : text) open += c == '[' || c == '{';
    return open <= platform::kJsonDeepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::text(data, size);
    if (!shallow(text)) return 0;
    std::optional<Json> fast = platform::readWellFormedJson(text);
    if (!fast) return 0;
    Json reference;
    try {
        reference = Json::parse(text);
    } catch (const Json::exception&) {
        std::abort();
    }
    require(sameValue(*fast, reference));
    return 0;
}
