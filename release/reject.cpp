#include "release/reject.h"

namespace release {

std::string escaped(std::string_view text) {
    // Each character that is escaped, and the letter its backslash is followed by.
    static constexpr std::string_view kEscaped("\\\"'\t\n\r\0", 7), kLetters("\\\"'tnr0", 7);
    std::string out;
    for (char c : text) {
        std::size_t at = kEscaped.find(c);
        if (at == std::string_view::npos) {
            out += c;
        } else {
            out += '\\';
            out += kLetters[at];
        }
    }
    return out;
}

Reject::Reject(std::string message)
    : message_(std::move(message)), description_("invalid(\"" + escaped(message_) + "\")") {}

void fail(std::string message) {
    throw Reject::invalid(std::move(message));
}

}  // namespace release
