// Time stamps for file names.
#pragma once

#include <ctime>
#include <string>

namespace platform {

// The ISO 8601 UTC date and time of `seconds` since the epoch with every ":" replaced by
// "-", so that it can name a file: "YYYY-MM-DDTHH-MM-SSZ", e.g. "2025-03-01T08-15-30Z".
std::string utcFileStamp(std::time_t seconds);

// The ISO 8601 UTC date and time of `seconds` since the epoch: "YYYY-MM-DDTHH:MM:SSZ".
std::string utcStamp(std::time_t seconds);

}  // namespace platform
