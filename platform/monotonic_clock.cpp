/*
 * Reads the monotonic clock as one signed count of nanoseconds.
 */
#include "platform/monotonic_clock.h"

#include <time.h>

namespace platform {

std::int64_t uptimeNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2'000'000'005.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace platform
