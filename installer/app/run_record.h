// One run of the start action as the installer's history records it: timed from its start,
// written once when its outcome is known. Writing the history never changes the outcome: a
// history that cannot be written is skipped, and the caller is told why.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "installer/app/start_action.h"

namespace installer::app {

enum class RunMode { window, unattended };

class RunRecord {
  public:
    // Starts the clock. `release` is the release this installer installs.
    RunRecord(const Seams& seams, RunMode mode, std::string release);

    // Filled in by the engine as the install goes.
    InstallFacts facts;

    // Each records the run with its outcome and the message the user saw, and returns why the
    // history could not be written, if it could not.
    std::optional<std::string> refused(const std::string& sentence);
    std::optional<std::string> installed(const InstallResult& result);
    // The run ended by `error`, shown as `description`: "refused" when the engine refused
    // before the swap began (an InstallFailure), "failed" for anything else.
    std::optional<std::string> failed(const std::exception_ptr& error,
                                      const std::string& description);

  private:
    std::optional<std::string> record(const char* outcome, const std::string& message,
                                      const InstallResult* result = nullptr);

    const Seams& seams_;
    const RunMode mode_;
    const std::string release_;
    const std::int64_t started_;
};

// The message the user saw after a success: the status line, then the alert's title and text.
std::string successMessage(const InstallResult& result);

}  // namespace installer::app
