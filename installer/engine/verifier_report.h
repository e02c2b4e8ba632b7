// Reading the one-line JSON report of the packed verifier. A member that is missing or of
// another type never matches.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace installer {

// The verifier's options: trust the previous release keys too, and prove only the envelope
// and its signed manifest, comparing no file.
inline constexpr const char* kAcceptPreviousKeys = "--accept-previous-keys";
inline constexpr const char* kEnvelopeOnly = "--envelope-only";

// The report as a JSON document; output that is not JSON throws the platform's JSON error.
platform::Json parseReport(const std::string& output);

bool isTrue(const platform::Json& report, const char* member);
bool isText(const platform::Json& report, const char* member);
bool hasText(const platform::Json& report, const char* member, const std::string& wanted);
// A JSON integer (not 2.0, not "2") equal to `wanted`.
bool hasInteger(const platform::Json& report, const char* member, std::int64_t wanted);

}  // namespace installer
