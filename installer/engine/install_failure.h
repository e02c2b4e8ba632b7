// The engine's one error type, and the texts it carries.
#pragma once

#include <exception>
#include <string>

namespace installer {

// A failure the user reads: its description is exactly its Vietnamese message. Errors of
// the platform (files, processes, JSON) are not wrapped in it.
class InstallFailure : public std::exception {
  public:
    explicit InstallFailure(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

[[noreturn]] void reject(const std::string& message);

}  // namespace installer
