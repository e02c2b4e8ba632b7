/*
 * Runs one installation from the command line and turns its outcome into an exit status. The
 * refusal check comes first, so a refused run never reaches the install step. Refusal, success and
 * failure each print their message before the same run record is told the outcome, so a history
 * problem is reported after it and leaves the exit status alone.
 */
#include "installer/app/unattended.h"

#include <string>

#include "installer/app/run_record.h"
#include "installer/app/texts.h"
#include "platform/standard_streams.h"

namespace installer::app {
namespace {

void printLine(const std::string& text) {
    platform::writeStandardOutput(text + "\n");
}

void printError(const std::string& text) {
    platform::writeStandardError(text + "\n");
}

// A history that could not be written is said in one line; the outcome stands.
void tellHistoryProblem(const std::optional<std::string>& problem) {
    if (problem) printError(texts::kHistoryNotWritten + *problem);
}

}  // namespace

int runUnattended(const Seams& seams, const std::string& release) {
    RunRecord run(seams, RunMode::unattended, release);
    try {
        std::optional<std::string> refused = refusal(seams, kCommandRefusals);
        if (refused) {
            printError(*refused);
            tellHistoryProblem(run.refused(*refused));
            return 1;
        }
        InstallResult result = install(seams, printLine, run.facts);
        printLine(successMessage(result));
        tellHistoryProblem(run.installed(result));
        return 0;
    } catch (...) {
        // shownFailure takes no argument and std::current_exception needs the exception still
        // being handled, so both stay inside this handler.
        std::string description = shownFailure();
        printError(description);
        tellHistoryProblem(run.failed(std::current_exception(), description));
        return 1;
    }
}

}  // namespace installer::app
