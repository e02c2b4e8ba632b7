#include "helper/base64url.h"

#include <algorithm>

#include "helper/failure.h"

namespace helper {
namespace {

constexpr std::size_t kLongest = 131071;

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

std::string b64(std::span<const std::uint8_t> data) {
    return platform::base64urlEncode(data);
}

platform::Bytes unb64(std::string_view text) {
    if (text.empty() || text.size() > kLongest) throw Failure("FORMAT", "Invalid base64url");
    if (!std::all_of(text.begin(), text.end(), isAlphabet)) {
        throw Failure("FORMAT", "Invalid base64url");
    }
    if (text.size() % 4 == 1) throw Failure("FORMAT", "Invalid base64url");
    std::string standard(text);
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    standard.append((4 - standard.size() % 4) % 4, '=');
    auto bytes = platform::base64DecodeStrict(standard);
    if (!bytes || b64(*bytes) != text) throw Failure("FORMAT", "Noncanonical base64url");
    return std::move(*bytes);
}

}  // namespace helper
