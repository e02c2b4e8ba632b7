// Reading the one-line JSON report of the packed verifier. A member that is missing or of
// another type never matches.
#pragma once

#include <cstdint>
#include <string>

#include "installer/engine/execute.h"
#include "platform/json.h"

namespace installer {

// The verifier at `verifier` on an installed release (`envelope` beside `root`), whole. An
// installed release is judged with no channel or team required (it may be of another channel
// than this installer's) and with the previous release keys trusted too. Raises as `judge`
// does.
Verdict judgeInstalled(const std::string& verifier, const std::string& envelope,
                       const std::string& root);
// The same check started now, to be judged later.
Judgement startJudgingInstalled(const std::string& verifier, const std::string& envelope,
                                const std::string& root);
// The same of the installed envelope and its signed manifest alone, comparing no file.
Verdict judgeInstalledEnvelope(const std::string& verifier, const std::string& envelope);

// The report as a JSON document; output that is not JSON throws the platform's JSON error.
platform::Json parseReport(const std::string& output);

bool isTrue(const platform::Json& report, const char* member);
bool isText(const platform::Json& report, const char* member);
bool hasText(const platform::Json& report, const char* member, const std::string& wanted);
// A JSON integer (not 2.0, not "2") equal to `wanted`.
bool hasInteger(const platform::Json& report, const char* member, std::int64_t wanted);

}  // namespace installer
