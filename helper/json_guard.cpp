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

bool isPrintableAscii(char c) {
    return c >= 0x20 && c <= 0x7e;
}

// An escape the parser takes whatever stands around it: not \u, whose digits and surrogate
// pairs it checks.
bool isSimpleEscape(char c) {
    return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' ||
           c == 't';
}

[[noreturn]] void fail(const char* message) {
    throw Failure("FORMAT", message);
}

}  // namespace

void JSONGuard::ws() {
    while (!atEnd() && isBlank(byte())) ++p;
}

JSONGuard::Token JSONGuard::token() {
    if (atEnd() || byte() != '"') fail("Expected JSON string");
    std::ptrdiff_t start = p++;
    Token token{.bytes = {}, .plain = true, .simple = true};
    for (;;) {
        if (atEnd()) fail("Unterminated string");
        char c = byte();
        ++p;
        if (c == '"') break;
        if (c == '\\') {
            if (atEnd()) fail("Unterminated string");
            token.plain = false;
            token.simple = token.simple && isSimpleEscape(byte());
            ++p;
        } else if (!isPrintableAscii(c)) {
            token.plain = token.simple = false;
        }
    }
    token.bytes = a.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start));
    return token;
}

// A plain token is its own text; any other is decoded, and refused when it is no JSON
// string, by the parser.
std::string JSONGuard::string() {
    Token scanned = token();
    if (scanned.plain) return std::string(scanned.bytes.substr(1, scanned.bytes.size() - 2));
    return platform::parseJsonFragment(scanned.bytes).get<std::string>();
}

// A string value's text is not needed: only a token the parser might refuse is parsed, so
// that it is refused here, before any later fault of the structure is found.
void JSONGuard::skipString() {
    Token scanned = token();
    if (!scanned.simple) platform::parseJsonFragment(scanned.bytes);
}

void JSONGuard::value(int depth) {
    if (depth > kDeepest) fail("JSON nesting");
    ws();
    if (atEnd()) fail("Missing JSON value");
    switch (byte()) {
        case '"':
            skipString();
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
