/*
 * Applies ICU to UTF-8 held in standard strings. Text beyond ASCII is normalized, and text is
 * segmented, only after the validity scan has accepted it, because ICU would put replacement
 * characters in place of ill-formed bytes. Failures that ICU reports through its status value
 * become exceptions here.
 */
#include "platform/unicode.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace platform {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int64_t length = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past at least one byte even on ill-formed input, where it sets c
        // negative, so the loop ends.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

CodePoint firstCodePoint(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // No UTF-8 character takes more than four bytes. U8_NEXT reads the first byte before it looks
    // at the length, hence the need for non-empty text.
    std::int64_t length = static_cast<std::int64_t>(std::min<std::size_t>(text.size(), 4));
    std::int64_t next = 0;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    return {c, static_cast<std::size_t>(next)};
}

std::string nfc(std::string_view utf8) {
    // ASCII is already in NFC; the length test must precede the narrowing to int32_t below.
    if (isAscii(utf8) || utf8.size() > INT32_MAX || !isValidUtf8(utf8)) return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("Unicode normalisation unavailable");
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    icu::UnicodeString normal = normalizer->normalize(text, status);
    if (U_FAILURE(status)) throw std::runtime_error("Unicode normalisation failed");
    std::string result;
    normal.toUTF8String(result);
    return result;
}

std::optional<std::string> firstCharacters(std::string_view utf8, std::size_t count) {
    if (!isValidUtf8(utf8)) return std::nullopt;
    if (utf8.size() > INT32_MAX) throw std::length_error("text too long to segment");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) throw std::runtime_error("Unicode segmentation unavailable");
    // Over UTF-8 text the iterator's boundaries are byte offsets.
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::unique_ptr<UText, UText* (*)(UText*)> closer(text, &utext_close);
    characters->setText(text, status);
    // ICU calls do nothing on a failed status, so this check also covers the opening of the text.
    if (U_FAILURE(status)) throw std::runtime_error("Unicode segmentation failed");
    // With count 1, "e", U+0301, "x" moves end from 0 to 3, keeping the two-byte accent with its
    // letter; count 0 leaves it at 0.
    std::int32_t end = characters->first();
    for (std::size_t taken = 0; taken < count; ++taken) {
        std::int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return std::string(utf8.substr(0, static_cast<std::size_t>(end)));
}

}  // namespace platform
