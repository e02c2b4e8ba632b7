/*
 * Finds the signature from the file's end backwards, magic, length, then CMS, and builds that same
 * trailer.
 */
#include "platform/codesign/signature_format.h"

#include <cstdint>

namespace platform::codesign {
namespace {

constexpr std::size_t kLengthBytes = 4;

std::uint32_t readBigEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    // Without the cast, a byte above 0x7F could sign-extend over the higher bits.
    for (char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
    return value;
}

}  // namespace

bool endsWithSignatureMagic(std::string_view file) {
    return file.ends_with(kSignatureMagic);
}

std::optional<SignedParts> splitSignedFile(std::string_view file) {
    // The size test keeps the subtraction below from wrapping around.
    if (!endsWithSignatureMagic(file) || file.size() < kSignatureMagic.size() + kLengthBytes) {
        return std::nullopt;
    }
    std::size_t lengthAt = file.size() - kSignatureMagic.size() - kLengthBytes;
    std::uint32_t cmsLength = readBigEndian(file.substr(lengthAt, kLengthBytes));
    // With lengthAt 100, a length of 100 leaves empty content and 101 is refused.
    if (cmsLength == 0 || cmsLength > lengthAt) return std::nullopt;
    std::size_t cmsAt = lengthAt - cmsLength;
    return SignedParts{file.substr(0, cmsAt), file.substr(cmsAt, cmsLength)};
}

std::string signatureBlock(std::string_view cms) {
    auto length = static_cast<std::uint32_t>(cms.size());
    std::string block(cms);
    // Most significant byte first: length 0x0102 is appended as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) block += static_cast<char>(length >> shift);
    block += kSignatureMagic;
    return block;
}

}  // namespace platform::codesign
