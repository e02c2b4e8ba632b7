// Monotonic system uptime, unaffected by changes of the wall clock.
#pragma once

#include <cstdint>

namespace platform {

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t uptimeNanoseconds();

}  // namespace platform
