#include "platform/fast_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform {
namespace {

// What a byte inside a string asks of the reader: nothing (plain ASCII), the end of the
// string, an escape, a byte the library refuses raw (a control character), or a UTF-8
// sequence to check.
enum ByteClass : std::uint8_t { kPlain, kQuote, kBackslash, kControl, kMultibyte };

constexpr std::array<ByteClass, 256> byteClasses() {
    std::array<ByteClass, 256> classes{};
    for (int byte = 0; byte < 0x20; ++byte) classes[byte] = kControl;
    for (int byte = 0x80; byte < 0x100; ++byte) classes[byte] = kMultibyte;
    classes['"'] = kQuote;
    classes['\\'] = kBackslash;
    return classes;
}

constexpr auto kByteClasses = byteClasses();

// One pass over the text, building the value as it goes; every method returns false as soon
// as the text is anything but what it reads, and the partly built value is dropped.
class Reader {
  public:
    explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool document(Json& value) {
        skipSpace();
        if (!this->value(value)) return false;
        skipSpace();
        return at_ == end_;
    }

  private:
    bool value(Json& value) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return object(value);
            case '[':
                return array(value);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                value = std::move(text);
                return true;
            }
            case 't':
                return literal("true", value, true);
            case 'f':
                return literal("false", value, false);
            case 'n':
                return literal("null", value, nullptr);
            default:
                return number(value);
        }
    }

    bool object(Json& value) {
        ++at_;
        value = Json::object();
        auto& members = value.get_ref<Json::object_t&>();
        skipSpace();
        if (take('}')) return true;
        for (;;) {
            std::string name;
            if (at_ == end_ || *at_ != '"' || !string(name)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            // A repeated name keeps its place and takes the later value, as in the library.
            if (!this->value(members[std::move(name)])) return false;
            skipSpace();
            if (take('}')) return true;
            if (!take(',')) return false;
            skipSpace();
        }
    }

    bool array(Json& value) {
        ++at_;
        value = Json::array();
        auto& elements = value.get_ref<Json::array_t&>();
        skipSpace();
        if (take(']')) return true;
        for (;;) {
            if (!this->value(elements.emplace_back())) return false;
            skipSpace();
            if (take(']')) return true;
            if (!take(',')) return false;
            skipSpace();
        }
    }

    template <typename Value>
    bool literal(std::string_view word, Json& value, Value meaning) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        value = meaning;
        return true;
    }

    // The grammar's number; then, as the library does: an integer without a minus sign as an
    // unsigned 64-bit value, one with a minus sign as a signed one, each when it fits, and
    // anything else as the nearest double. Declines a double out of range, which the library
    // either refuses or reads through the C library's conversion.
    bool number(Json& value) {
        const char* start = at_;
        take('-');
        if (take('0')) {
        } else if (!digits()) {
            return false;
        }
        bool integer = true;
        if (take('.')) {
            integer = false;
            if (!digits()) return false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            integer = false;
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        if (integer && *start != '-') {
            std::uint64_t whole = 0;
            if (std::from_chars(start, at_, whole).ec == std::errc()) {
                value = whole;
                return true;
            }
        } else if (integer) {
            std::int64_t whole = 0;
            if (std::from_chars(start, at_, whole).ec == std::errc()) {
                value = whole;
                return true;
            }
        }
        double real = 0;
        if (std::from_chars(start, at_, real).ec != std::errc() || !std::isfinite(real)) {
            return false;
        }
        value = real;
        return true;
    }

    bool digits() {
        const char* start = at_;
        while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        return at_ != start;
    }

    // A string from its opening quote, unescaped into `text`, which is sized once for the
    // whole string (unescaping only shortens it); plain runs are copied whole.
    bool string(std::string& text) {
        ++at_;
        text.reserve(rawLength());
        for (;;) {
            const char* run = at_;
            while (at_ != end_ && kByteClasses[static_cast<unsigned char>(*at_)] == kPlain) ++at_;
            text.append(run, at_);
            if (at_ == end_) return false;
            switch (kByteClasses[static_cast<unsigned char>(*at_)]) {
                case kQuote:
                    ++at_;
                    return true;
                case kBackslash:
                    if (!escape(text)) return false;
                    break;
                case kMultibyte:
                    if (!multibyte(text)) return false;
                    break;
                default:
                    return false;
            }
        }
    }

    // The bytes up to the string's closing quote: the first quote after an even number of
    // backslashes. To the end of the text when there is none.
    std::size_t rawLength() const {
        for (const char* quote = at_;; ++quote) {
            quote = static_cast<const char*>(std::memchr(quote, '"', end_ - quote));
            if (quote == nullptr) return end_ - at_;
            const char* backslashes = quote;
            while (backslashes != at_ && backslashes[-1] == '\\') --backslashes;
            if ((quote - backslashes) % 2 == 0) return quote - at_;
        }
    }

    bool escape(std::string& text) {
        ++at_;
        if (at_ == end_) return false;
        char kind = *at_++;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                text.push_back(kind);
                return true;
            case 'b':
                text.push_back('\b');
                return true;
            case 'f':
                text.push_back('\f');
                return true;
            case 'n':
                text.push_back('\n');
                return true;
            case 'r':
                text.push_back('\r');
                return true;
            case 't':
                text.push_back('\t');
                return true;
            case 'u':
                return unicodeEscape(text);
            default:
                return false;
        }
    }

    // After "\u": four hex digits, and for a high surrogate a second "\u" escape holding the
    // low one; a lone surrogate is refused, as by the library. Written out as UTF-8.
    bool unicodeEscape(std::string& text) {
        std::uint32_t code = 0;
        if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(text, code);
        return true;
    }

    bool hex4(std::uint32_t& code) {
        if (end_ - at_ < 4) return false;
        for (int i = 0; i < 4; ++i) {
            char c = *at_++;
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return false;
            }
            code = code << 4 | digit;
        }
        return true;
    }

    static void appendUtf8(std::string& text, std::uint32_t code) {
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | code >> 6));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | code >> 12));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | code >> 18));
            text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // One UTF-8 sequence of two to four bytes, within the ranges of well-formed UTF-8 (no
    // overlong form, no surrogate, nothing above U+10FFFF), copied as it stands.
    bool multibyte(std::string& text) {
        auto lead = static_cast<unsigned char>(*at_);
        unsigned char low = 0x80, high = 0xBF;
        int continuations;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end_ - at_ <= continuations) return false;
        for (int i = 1; i <= continuations; ++i) {
            auto byte = static_cast<unsigned char>(at_[i]);
            if (byte < low || byte > high) return false;
            low = 0x80;
            high = 0xBF;
        }
        text.append(at_, at_ + 1 + continuations);
        at_ += 1 + continuations;
        return true;
    }

    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) {
            ++at_;
        }
    }

    bool take(char wanted) {
        if (at_ == end_ || *at_ != wanted) return false;
        ++at_;
        return true;
    }

    const char* at_;
    const char* end_;
};

}  // namespace

std::optional<Json> readWellFormedJson(std::string_view text) {
    Json value;
    if (!Reader(text).document(value)) return std::nullopt;
    return value;
}

}  // namespace platform
