// The verifier's one error type. Every check fails by raising Reject::invalid(message).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace release {

class Reject : public std::exception {
  public:
    static Reject invalid(std::string message) { return Reject(std::move(message)); }

    const std::string& message() const { return message_; }
    // invalid("…") with backslash, both quotes, tab, line feed, carriage return and NUL
    // escaped; every other character as it is.
    const char* what() const noexcept override { return description_.c_str(); }

  private:
    explicit Reject(std::string message);
    std::string message_;
    std::string description_;
};

[[noreturn]] void fail(std::string message);

// `text` with backslash, both quotes, tab, line feed, carriage return and NUL written as
// escapes, so that it stays on one line; every other character as it is.
std::string escaped(std::string_view text);

}  // namespace release
