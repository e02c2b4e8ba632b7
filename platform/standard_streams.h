// The process's standard input and output, and the three standard descriptors kept taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes the place of a standard stream (a lock file receiving the
// output, say). Called first thing in every program's main. Throws std::system_error when
// /dev/null cannot be opened there.
void reserveStandardDescriptors();

// Reads standard input until its end, but at most `limit` + 1 bytes, so that the caller can
// tell an input longer than `limit` from one of exactly `limit` bytes. Read errors throw
// std::system_error.
std::string readStandardInput(std::size_t limit);

// Write all of `text` to standard output or standard error; false, with errno set, when a
// write fails.
bool writeStandardOutput(std::string_view text) noexcept;
bool writeStandardError(std::string_view text) noexcept;

}  // namespace platform
