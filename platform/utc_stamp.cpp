#include "platform/utc_stamp.h"

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {

std::string utcFileStamp(std::time_t seconds) {
    std::tm parts{};
    if (::gmtime_r(&seconds, &parts) == nullptr) throwErrno("gmtime");
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d-%02d-%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}  // namespace platform
