/*
 * Walks the text one code point at a time, turns each into a piece that is either its own bytes or
 * an escape, and appends pieces until the text or the limit runs out.
 */
#include "printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/unicode.h"

namespace velmora_release {
namespace {

bool mustEscape(std::int32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x200e || code == 0x200f ||
           (code >= 0x2028 && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0xfeff;
}

std::string formatted(const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// How the character at the start of `text` is written, or the bytes that start none.
std::string shown(std::string_view text, const platform::CodePoint& first) {
    // Tested first because a negative code is also below 0x20 and would otherwise pass for a
    // control character.
    if (first.code < 0) {
        std::string bytes;
        for (char c : text.substr(0, first.length)) {
            // Without the cast a negative char would sign-extend, and byte 0xFF would print as
            // \xFFFFFFFF.
            bytes += formatted("\\x%02X", static_cast<std::uint8_t>(c));
        }
        return bytes;
    }
    if (first.code == '\\') return "\\\\";
    if (!mustEscape(first.code)) return std::string(text.substr(0, first.length));
    if (first.code < 0x80) return formatted("\\x%02X", unsigned(first.code));
    return formatted("\\u{%04X}", unsigned(first.code));
}

}  // namespace

std::string printable(std::string_view text, std::size_t limit) {
    std::string out;
    while (!text.empty()) {
        platform::CodePoint first = platform::firstCodePoint(text);
        std::string piece = shown(text, first);
        // The limit counts escaped bytes and leaves out the dots, so a cut result can reach limit
        // + 3 bytes.
        if (out.size() + piece.size() > limit) return out + "...";
        out += piece;
        text.remove_prefix(first.length);
    }
    return out;
}

}  // namespace velmora_release
