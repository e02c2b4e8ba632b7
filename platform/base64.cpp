/*
 * Converts bytes to base64 text and back, three bytes to four characters at a time. The base64url
 * functions are layers over the standard ones: they swap the two differing characters and drop or
 * restore the padding. The canonical decoder also encodes its result again and compares, which
 * catches what the strict decoder lets through.
 */
#include "platform/base64.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decodingTable() {
    std::array<int, 256> table{};
    // Bytes outside the alphabet stay at -1, "=" among them, so misplaced padding fails like a
    // foreign character.
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr auto kDecoding = decodingTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
        std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[group >> shift & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: "M" alone gives "TQ==", and "Ma" gives "TWE=".
        std::uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text.push_back(kAlphabet[group >> 18 & 63]);
        text.push_back(kAlphabet[group >> 12 & 63]);
        text.push_back(rest == 2 ? kAlphabet[group >> 6 & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::string base64urlEncode(std::span<const std::uint8_t> bytes) {
    std::string text = base64Encode(bytes);
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    std::erase(text, '=');
    return text;
}

bool isBase64urlAlphabet(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

std::optional<Bytes> base64urlDecodeCanonical(std::string_view text) {
    std::string standard(text);
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    // The outer remainder keeps a full length from gaining four "=". A length of 4k + 1 gains
    // three, and the strict decoder refuses the first of them.
    standard.append((4 - text.size() % 4) % 4, '=');
    auto bytes = base64DecodeStrict(standard);
    // "TR" decodes to the same byte as "TQ", but encoding it again writes "TQ", so "TR" is
    // refused.
    if (!bytes || base64urlEncode(*bytes) != text) return std::nullopt;
    return bytes;
}

std::optional<Bytes> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Non-empty text has at least four characters here, so size() - 2 stays in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            bool padded = last && j >= 4 - padding;
            int value = padded ? 0 : kDecoding[static_cast<unsigned char>(text[i + j])];
            if (value < 0) return std::nullopt;
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        // Padding shortens only the last group: "TQ==" keeps one byte, 0x4D.
        std::size_t keep = last ? 3 - padding : 3;
        for (std::size_t k = 0; k < keep; ++k) bytes.push_back(group >> (16 - 8 * k) & 0xff);
    }
    return bytes;
}

}  // namespace platform
