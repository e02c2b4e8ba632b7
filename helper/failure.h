// The helper's one error type: a short upper-case code and a sentence for the panel.
#pragma once

#include <exception>
#include <string>

namespace helper {

class Failure : public std::exception {
  public:
    Failure(std::string code, std::string message)
        : code_(std::move(code)), message_(std::move(message)) {}

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string code_;
    std::string message_;
};

}  // namespace helper
