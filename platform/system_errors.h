// The system's errors as std::system_error, described in UTF-8 whatever the locale.
#pragma once

#include <string>
#include <system_error>

namespace platform {

// The category of the errno values the platform's errors carry. A description is the C
// library's, in the language and character set of the calling thread's locale, converted
// to UTF-8 (the untranslated English description when it cannot be converted), so that a
// window or a terminal shows it whatever character set the user's locale has. Codes compare
// equal to the std::errc conditions, as those of std::generic_category do.
const std::error_category& errnoCategory();

// std::system_error of the errno value `code`, described as "what: <description>".
[[noreturn]] void throwError(int code, const std::string& what);

// The same for the current errno.
[[noreturn]] void throwErrno(const std::string& what);

}  // namespace platform
