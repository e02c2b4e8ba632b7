// JSON reading and writing over nlohmann/json (RFC 8259). Syntax errors are thrown as
// nlohmann::json::parse_error.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::json;

// Arrays and objects nested deeper than this are refused as a syntax error before anything
// is built, as is a raw NUL byte anywhere in the text.
constexpr std::size_t kJsonDeepest = 64;

// The reader's default mode: the top-level value must be an object or an array; any other
// top-level value is a syntax error.
Json parseJsonDocument(std::string_view text);

// The object a document's text holds; nullopt for text that is not JSON, or whose top-level
// value is not an object (a record read back from a file that may have been damaged).
std::optional<Json> parseJsonObject(std::string_view text);

// Accepts any single JSON value as the whole text (a lone string, for instance).
Json parseJsonFragment(std::string_view text);

// The text, or null for none.
Json textOrNull(const std::optional<std::string>& text);

// Compact text, members sorted by name, "/" unescaped. Throws nlohmann::json::type_error
// for text that is not valid UTF-8.
std::string writeJson(const Json& value);

}  // namespace platform
