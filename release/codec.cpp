#include "release/codec.h"

#include "platform/base64.h"
#include "platform/sha256.h"
#include "release/reject.h"

namespace release {

Bytes unbase64url(std::string_view text) {
    if (text.empty() || !platform::isBase64urlAlphabet(text)) fail("Invalid signature encoding");
    auto bytes = platform::base64urlDecodeCanonical(text);
    if (!bytes) fail("Noncanonical signature");
    return std::move(*bytes);
}

DerItem derItem(std::span<const std::uint8_t> bytes, std::size_t& position) {
    if (position > bytes.size() || bytes.size() - position < 2) fail("Truncated DER");
    std::uint8_t tag = bytes[position];
    std::uint8_t lengthByte = bytes[position + 1];
    position += 2;
    std::uint64_t length = lengthByte;
    if (lengthByte >= 0x80) {
        std::size_t count = lengthByte & 0x7f;
        if (count == 0 || count > 4 || bytes.size() - position < count) {
            fail("Invalid DER length");
        }
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = length << 8 | bytes[position + i];
        position += count;
    }
    if (length > bytes.size() - position) fail("Truncated DER item");
    DerItem item{tag, bytes.subspan(position, length)};
    position += length;
    return item;
}

platform::RsaPublicKey publicKey(std::span<const std::uint8_t> spki) {
    std::size_t position = 0;
    DerItem outer = derItem(spki, position);
    if (outer.tag != 0x30 || position != spki.size()) fail("Invalid SPKI");
    std::size_t inner = 0;
    DerItem algorithm = derItem(outer.contents, inner);
    DerItem key = derItem(outer.contents, inner);
    if (algorithm.tag != 0x30 || key.tag != 0x03 || key.contents.empty() || key.contents[0] != 0 ||
        inner != outer.contents.size()) {
        fail("Invalid RSA SPKI");
    }
    auto imported = platform::RsaPublicKey::fromPkcs1Der(key.contents.subspan(1));
    if (!imported) fail("Release public key import failed");
    return std::move(*imported);
}

std::string hex(std::span<const std::uint8_t> bytes) {
    return platform::hexLower(bytes);
}

std::string digest(std::span<const std::uint8_t> bytes) {
    return hex(platform::sha256(bytes));
}

}  // namespace release
