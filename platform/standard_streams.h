// The process's standard input and output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Reads standard input until its end or until `limit` bytes have been read, whichever
// comes first. Read errors throw std::system_error.
std::string readStandardInput(std::size_t limit);

// Writes all of `text` to standard output; false when a write fails.
bool writeStandardOutput(std::string_view text) noexcept;

}  // namespace platform
