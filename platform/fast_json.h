// A fast reader for JSON text that is well formed, as large signed documents are: it builds
// the very value nlohmann/json's parser builds from the same text, several times faster, and
// declines anything it is not sure of. The library's parser then reads the declined text, so
// that every refusal, and its error's wording, stays the library's own.
#pragma once

#include <optional>
#include <string_view>

#include "platform/json.h"

namespace platform {

// The value nlohmann::json::parse(text) returns, or nullopt when the text is not JSON, or
// holds a byte-order mark, a number outside the 64-bit integers that does not read back as a
// finite double, or anything else this reader leaves to the library. Nesting must already be
// bounded by the caller (kJsonDeepest): the reader recurses once per level.
std::optional<Json> readWellFormedJson(std::string_view text);

}  // namespace platform
