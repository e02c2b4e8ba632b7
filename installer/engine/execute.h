// Running the child programs of an install: the unpacker, the code-signature checker and the
// packed verifier.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace installer {

// Runs the program at the absolute `path` with `arguments` (no shell, no search path) and
// returns its standard output. `input`, when given, is written to its standard input;
// otherwise that reads end-of-file at once. Both outputs are drained while it runs.
// Raises InstallFailure with the time-out message when it runs longer than `seconds`
// (monotonic clock; the child is then terminated and reaped), and with the checking-failed
// message followed by the first 800 user-perceived characters of its error output, without
// the white space and line breaks at their end, when it exits with another status than 0 or
// ends by a signal (nothing follows the fixed text when that output is not valid UTF-8). A program
// that cannot be started raises std::system_error.
std::string execute(const std::string& path, const std::vector<std::string>& arguments,
                    const std::optional<std::string>& input = std::nullopt, double seconds = 60);

// What a checking program that refuses by exiting with status 1 (the packed verifier) said.
struct Verdict {
    bool passed = false;
    std::string output;  // its standard output, when it passed
    std::string reason;  // its error output as execute cuts it, when it refused
};

// Runs the checking program as `execute` does, with no input, but takes an exit with status 1
// as its refusal rather than a failure: the caller decides by the status alone. A time-out,
// an end by a signal, any other status and a launch failure raise as `execute` raises them.
Verdict judge(const std::string& path, const std::vector<std::string>& arguments,
              double seconds = 60);

// The checking program started now and judged later, as `judge` judges it, so that the caller
// works on while it runs: its time limit counts from `verdict`. Destroyed before `verdict`, the
// program is killed and reaped. Starting throws as `judge` does when the program cannot be
// started.
class Judgement {
  public:
    Judgement(const std::string& path, const std::vector<std::string>& arguments,
              double seconds = 60);
    // Once only.
    Verdict verdict();

  private:
    platform::StartedChild child_;
};

}  // namespace installer
