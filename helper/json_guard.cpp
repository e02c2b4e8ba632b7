#include "helper/json_guard.h"

#include <set>

#include "helper/failure.h"
#include "platform/json.h"
#include "platform/unicode.h"

namespace helper {
namespace {

constexpr int kDeepest = 31;

bool isBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

[[noreturn]] void fail(const char* message) {
    throw Failure("FORMAT", message);
}

}  // namespace

void JSONGuard::ws() {
    while (!atEnd() && isBlank(byte())) ++p;
}

std::string JSONGuard::string() {
    if (atEnd() || byte() != '"') fail("Expected JSON string");
    std::ptrdiff_t start = p++;
    for (;;) {
        if (atEnd()) fail("Unterminated string");
        char c = byte();
        ++p;
        if (c == '"') break;
        if (c == '\\') {
            if (atEnd()) fail("Unterminated string");
            ++p;
        }
    }
    auto token = a.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start));
    return platform::parseJsonFragment(token).get<std::string>();
}

void JSONGuard::value(int depth) {
    if (depth > kDeepest) fail("JSON nesting");
    ws();
    if (atEnd()) fail("Missing JSON value");
    switch (byte()) {
        case '"':
            string();
            break;
        case '[':
            array(depth);
            break;
        case '{':
            object(depth);
            break;
        default:
            bareToken();
    }
}

void JSONGuard::array(int depth) {
    ++p;
    ws();
    if (!atEnd() && byte() == ']') {
        ++p;
        return;
    }
    value(depth + 1);
    for (;;) {
        ws();
        if (atEnd()) fail("JSON array");
        char c = byte();
        ++p;
        if (c == ']') return;
        if (c != ',') fail("JSON separator");
        value(depth + 1);
    }
}

// Member names are compared after decoding and in their canonical (NFC) form, so that
// "\u0061" repeats "a" and a decomposed spelling repeats the composed one.
void JSONGuard::object(int depth) {
    ++p;
    ws();
    if (!atEnd() && byte() == '}') {
        ++p;
        return;
    }
    std::set<std::string> names;
    ws();
    std::string name = string();
    for (;;) {
        if (!names.insert(platform::nfc(name)).second) fail("Duplicate JSON field");
        ws();
        if (atEnd() || byte() != ':') fail("JSON colon");
        ++p;
        value(depth + 1);
        ws();
        if (atEnd()) fail("JSON object");
        char c = byte();
        ++p;
        if (c == '}') return;
        if (c != ',') fail("JSON separator");
        ws();
        name = string();
    }
}

void JSONGuard::bareToken() {
    std::ptrdiff_t start = p;
    while (!atEnd()) {
        char c = byte();
        if (isBlank(c) || c == ',' || c == ']' || c == '}') break;
        ++p;
    }
    if (p == start) fail("JSON token");
}

}  // namespace helper
