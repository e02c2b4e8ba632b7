#include "platform/system_errors.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {
namespace {

using Converter = std::unique_ptr<void, decltype(&::iconv_close)>;

// One iconv call, repeated while its output fills the buffer, appending what it writes to
// `result`. With null `in` and `left` it writes out what the converter still holds (a base
// letter waiting for a combining mark, say). False on input that is not of the source
// character set or ends inside a character.
bool convertInto(iconv_t converter, char** in, std::size_t* left, std::string& result) {
    for (;;) {
        char chunk[256];
        char* out = chunk;
        std::size_t room = sizeof chunk;
        std::size_t converted = ::iconv(converter, in, left, &out, &room);
        result.append(chunk, static_cast<std::size_t>(out - chunk));
        if (converted != static_cast<std::size_t>(-1)) return true;
        if (errno != E2BIG) return false;
    }
}

// `text` converted from the character set `codeset` to UTF-8; nullopt when iconv does not
// know the character set or the text is not in it.
std::optional<std::string> toUtf8(std::string text, const char* codeset) {
    iconv_t opened = ::iconv_open("UTF-8", codeset);
    if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    Converter converter(opened, ::iconv_close);
    char* in = text.data();
    std::size_t left = text.size();
    std::string result;
    if (!convertInto(converter.get(), &in, &left, result) ||
        !convertInto(converter.get(), nullptr, nullptr, result)) {
        return std::nullopt;
    }
    return result;
}

std::string describe(int code) {
    // The GNU strerror_r: translated for the thread's LC_MESSAGES, in the character set of its
    // LC_CTYPE, which is what nl_langinfo(CODESET) names.
    char buffer[256];
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    if (std::optional<std::string> converted = toUtf8(text, ::nl_langinfo(CODESET))) {
        return *converted;
    }
    if (const char* untranslated = ::strerrordesc_np(code)) return untranslated;
    return "Unknown error " + std::to_string(code);
}

class ErrnoCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "errno"; }
    std::string message(int code) const override { return describe(code); }
    std::error_condition default_error_condition(int code) const noexcept override {
        return std::generic_category().default_error_condition(code);
    }
};

}  // namespace

const std::error_category& errnoCategory() {
    static const ErrnoCategory category;
    return category;
}

void throwError(int code, const std::string& what) {
    throw std::system_error(code, errnoCategory(), what);
}

void throwErrno(const std::string& what) {
    throwError(errno, what);
}

}  // namespace platform
