#include "platform/json.h"

#include "platform/fast_json.h"

namespace platform {
namespace {

[[noreturn]] void syntaxError(std::size_t position, const std::string& what) {
    throw Json::parse_error::create(101, position + 1, "syntax error: " + what, nullptr);
}

// Refuses, before the parser builds anything, a raw NUL byte (where the parser would stop
// reading and leave whatever follows unread) and nesting deeper than kJsonDeepest. One pass,
// no allocation: the cost of hostile text is the cost of reading it.
void checkShape(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c == '\0') syntaxError(at, "NUL byte in JSON text");
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kJsonDeepest) syntaxError(at, "JSON nested too deeply");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

// The fast reader's value; the library's parser reads what it declines, so that refusals are
// the library's, in its words.
Json parse(std::string_view text) {
    std::optional<Json> value = readWellFormedJson(text);
    return value ? std::move(*value) : Json::parse(text);
}

}  // namespace

Json parseJsonDocument(std::string_view text) {
    checkShape(text);
    Json value = parse(text);
    if (!value.is_structured()) {
        throw Json::parse_error::create(
            101, text.size(), "syntax error: top-level value is not an object or array", nullptr);
    }
    return value;
}

std::optional<Json> parseJsonObject(std::string_view text) {
    try {
        Json value = parseJsonDocument(text);
        if (value.is_object()) return value;
    } catch (const Json::exception&) {
        // Not JSON: no object either.
    }
    return std::nullopt;
}

Json parseJsonFragment(std::string_view text) {
    checkShape(text);
    return parse(text);
}

Json textOrNull(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

std::string writeJson(const Json& value) {
    return value.dump();
}

}  // namespace platform
