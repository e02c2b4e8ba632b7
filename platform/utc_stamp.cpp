/*
 * Breaks a time into UTC fields and prints them through one shared formatter, whose callers differ
 * only in the separator.
 */
#include "platform/utc_stamp.h"

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {

namespace {

// `seconds` as "YYYY-MM-DDTHH" SEPARATOR "MM" SEPARATOR "SSZ" in UTC.
std::string stamp(std::time_t seconds, char separator) {
    std::tm parts{};
    // Fails when the year does not fit an int.
    if (::gmtime_r(&seconds, &parts) == nullptr) throwErrno("gmtime");
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so March 2025 arrives as 125 and 2.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d%c%02d%c%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, separator, parts.tm_min,
                  separator, parts.tm_sec);
    return text;
}

}  // namespace

std::string utcFileStamp(std::time_t seconds) {
    return stamp(seconds, '-');
}

std::string utcStamp(std::time_t seconds) {
    return stamp(seconds, ':');
}

}  // namespace platform
