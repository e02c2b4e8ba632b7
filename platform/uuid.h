// Random UUIDs.
#pragma once

#include <string>

namespace platform {

// A new random (version 4) UUID in its canonical text form of 36 characters, upper case,
// for example "6F1C2A9E-4B7D-4E21-9C3A-1D2E3F405162" (libuuid).
std::string randomUuid();

}  // namespace platform
