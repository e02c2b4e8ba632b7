/*
 * Runs child programs and turns how they end into output, a verdict or an InstallFailure. An
 * outcome passes withinTime before its exit status is read; after that execute accepts status 0
 * alone, while Judgement also takes status 1 as an answer.
 */
#include "installer/engine/execute.h"

#include <sys/wait.h>

#include <cmath>

#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "platform/child_process.h"
#include "platform/unicode.h"
#include "platform/white_space.h"

namespace installer {
namespace {

constexpr std::size_t kErrorCharacters = 800;

constexpr int kRefusedStatus = 1;

platform::ChildProgram programOf(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& input, double seconds) {
    // The limit is handed over in whole nanoseconds, rounded rather than cut: 0.5 seconds becomes
    // 500000000.
    return {path, arguments, input, static_cast<std::int64_t>(std::llround(seconds * 1e9))};
}

// Must come before the exit status is looked at, or a child stopped for running too long would be
// reported as a failed check.
platform::ChildOutcome withinTime(platform::ChildOutcome outcome) {
    if (outcome.timedOut) reject(messages::kTooLong);
    return outcome;
}

// The first characters of the child's error output, without the white space at their end;
// nothing when that output is not valid UTF-8.
std::string errorsOf(const platform::ChildOutcome& outcome) {
    std::string errors = platform::firstCharacters(outcome.errors, kErrorCharacters).value_or("");
    return std::string(platform::withoutTrailingWhiteSpace(errors));
}

// WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; an end by a
// signal is no refusal.
bool refused(const platform::ChildOutcome& outcome) {
    return WIFEXITED(outcome.waitStatus) && WEXITSTATUS(outcome.waitStatus) == kRefusedStatus;
}

}  // namespace

std::string execute(const std::string& path, const std::vector<std::string>& arguments,
                    const std::optional<std::string>& input, double seconds) {
    platform::ChildOutcome outcome =
        withinTime(platform::runChild(programOf(path, arguments, input, seconds)));
    if (!outcome.exitedWithZero()) reject(messages::kCheckFailed + errorsOf(outcome));
    // Returning a member does not move it by itself; without std::move the output would be copied.
    return std::move(outcome.output);
}

Verdict judge(const std::string& path, const std::vector<std::string>& arguments, double seconds) {
    return Judgement(path, arguments, seconds).verdict();
}

Judgement::Judgement(const std::string& path, const std::vector<std::string>& arguments,
                     double seconds)
    : child_(programOf(path, arguments, std::nullopt, seconds)) {}

Verdict Judgement::verdict() {
    platform::ChildOutcome outcome = withinTime(child_.finish());
    if (outcome.exitedWithZero()) return {true, std::move(outcome.output), ""};
    // Status 2, say, raises here, so a verdict that did not pass stands for status 1 alone.
    if (!refused(outcome)) reject(messages::kCheckFailed + errorsOf(outcome));
    return {false, "", errorsOf(outcome)};
}

}  // namespace installer
