/*
 * Turns the end of a run into a history entry. The public methods choose the outcome word and the
 * message, then `record` adds the facts and the elapsed time and hands the entry to the seam.
 * `facts` is read at that moment, so it must be filled in before. The seams are held by reference
 * and must outlive the record.
 */
#include "installer/app/run_record.h"

#include <ctime>
#include <exception>

#include "installer/engine/install_failure.h"
#include "platform/monotonic_clock.h"
#include "platform/utc_stamp.h"

namespace installer::app {
namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

// Whether `error` is a refusal of the engine's own.
bool isInstallFailure(const std::exception_ptr& error) {
    // The type of a held exception shows only when it is thrown again. `error` must not be null,
    // since rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const InstallFailure&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// The start is an uptime, so a change of the system's date during the run does not distort the
// duration.
RunRecord::RunRecord(const Seams& seams, RunMode mode, std::string release)
    : seams_(seams),
      mode_(mode),
      release_(std::move(release)),
      started_(platform::uptimeNanoseconds()) {}

std::optional<std::string> RunRecord::refused(const std::string& sentence) {
    return record("refused", sentence);
}

std::optional<std::string> RunRecord::installed(const InstallResult& result) {
    return record("installed", successMessage(result), &result);
}

std::optional<std::string> RunRecord::failed(const std::exception_ptr& error,
                                             const std::string& description) {
    bool refusal = isInstallFailure(error) && !facts.swapBegun;
    return record(refusal ? "refused" : "failed", description);
}

std::optional<std::string> RunRecord::record(const char* outcome, const std::string& message,
                                             const InstallResult* result) {
    // Without a history there is nothing to report to the caller. Calling the empty function would
    // throw and be returned as a failed write.
    if (!seams_.record) return std::nullopt;
    // Refused and failed runs pass no result, so they are recorded as not repaired.
    bool repaired = result && (result->earlier == EarlierCheck::damaged ||
                               result->earlier == EarlierCheck::unverified);
    // The entry is built inside the try as well, so an error while building it is returned, not
    // thrown. The duration is cut to whole milliseconds: 1,999,999 ns gives 1.
    try {
        seams_.record({
            .time = platform::utcStamp(std::time(nullptr)),
            .release = release_,
            .mode = mode_ == RunMode::window ? "window" : "unattended",
            .outcome = outcome,
            .recovered = facts.recovered,
            .recoveryBackup = facts.recoveryBackup,
            .message = message,
            .earlier = facts.earlierVersion,
            .backup = facts.backup,
            .repaired = repaired,
            .repairReason = repaired ? result->earlierReason : std::nullopt,
            .durationMs = (platform::uptimeNanoseconds() - started_) / kNanosecondsPerMillisecond,
        });
        return std::nullopt;
    } catch (...) {
        return currentFailure();
    }
}

std::string successMessage(const InstallResult& result) {
    return std::string(texts::kInstallSucceeded) + "\n" + texts::kAlertTitle + "\n" +
           alertText(result);
}

}  // namespace installer::app
