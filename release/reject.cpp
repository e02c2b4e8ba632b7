#include "release/reject.h"

namespace release {
namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace

Reject::Reject(std::string message)
    : message_(std::move(message)), description_("invalid(" + quoted(message_) + ")") {}

void fail(std::string message) { throw Reject::invalid(std::move(message)); }

}  // namespace release
