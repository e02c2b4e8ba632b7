// Running a child program with pipes, under a time limit; starting one that may outlive the
// wait for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ChildProgram {
    std::string path;                    // absolute; started directly, no shell or search path
    std::vector<std::string> arguments;  // after the program's own name, passed verbatim
    std::optional<std::string> input;    // absent: standard input is at end-of-file at once
    std::int64_t limitNanoseconds;       // time for the child to end, on the monotonic clock
};

struct ChildOutcome {
    bool timedOut = false;
    int waitStatus = 0;  // as waitpid reports it
    std::string output;  // everything written to standard output
    std::string errors;  // everything written to standard error

    bool exitedWithZero() const;
};

// Starts the program with new pipes for its standard input, output and error; it inherits
// the environment, the working folder and no other descriptor. Feeds the input, then closes
// it, while draining both outputs, so a child that writes more than a pipe holds still ends.
// Checks every 0.05 s whether the child has ended. A child still running at the limit is
// sent SIGTERM, given 1 s to end, then SIGKILL, and is always reaped; its outcome is
// `timedOut`. Throws std::system_error, naming the path, when the child cannot be started.
ChildOutcome runChild(const ChildProgram& program);

// A child started as `runChild` starts it, then left to run while the caller works on; its
// output waits in the pipes meanwhile (a child that fills one waits there too). `finish` then
// serves it as `runChild` does, its time limit counted from that call. Destroyed unfinished,
// the child is killed with SIGKILL and reaped, so that it never outlives the caller's interest
// in it. Starting throws as `runChild` does.
class StartedChild {
  public:
    explicit StartedChild(const ChildProgram& program);
    ~StartedChild();
    StartedChild(StartedChild&&) noexcept;
    StartedChild& operator=(StartedChild&&) noexcept;

    // Once only.
    ChildOutcome finish();

  private:
    struct Running;
    std::unique_ptr<Running> running_;
};

// Starts the program at the absolute `path` with `arguments` as a desktop starts an
// application: in a session of its own, standard input from /dev/null, the caller's standard
// output and error, no other descriptor. Waits up to `limitNanoseconds` for it to end and
// returns its wait status; nullopt when it still runs then, as a program that waits for the
// application it started does: it is left running, and a thread of its own reaps it once it
// ends. Throws std::system_error, naming the path, when it cannot be started.
std::optional<int> launch(const std::string& path, const std::vector<std::string>& arguments,
                          std::int64_t limitNanoseconds);

}  // namespace platform
