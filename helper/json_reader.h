// Strict reading of JSON objects and typed access to their members; the response writer.
// Every refusal is a Failure "FORMAT"; syntax errors found only by the parser pass through
// as nlohmann::json::exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace helper {

using platform::Json;

constexpr std::size_t kJsonLimit = 2097152;

// A JSON object of at most kJsonLimit bytes, checked by JSONGuard, then parsed.
Json object(std::string_view bytes);

// The member `key`: a non-empty string of at most `max` bytes, else "Invalid <key>".
std::string string(const Json& object, const std::string& key, std::size_t max = 65536);

// The member `key`: an integral number from 0 to 2^62, else "Invalid <key>". Booleans are
// not numbers.
std::int64_t integer(const Json& object, const std::string& key);

// True when the member `key` is a string equal to `wanted`.
bool hasText(const Json& object, const std::string& key, std::string_view wanted);

// "Unexpected fields" when `object` has a member whose name is not in `allowed`.
void fields(const Json& object, const std::set<std::string>& allowed);

// Compact, members sorted by name at every level, "/" unescaped.
std::string json(const Json& value);

}  // namespace helper
