#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/files.h"
#include "platform/monotonic_clock.h"
#include "platform/system_errors.h"

extern char** environ;

namespace platform {
namespace {

constexpr std::int64_t kStepNanoseconds = 50'000'000;
constexpr std::int64_t kGraceNanoseconds = 1'000'000'000;

// A descriptor numbered 3 or above, so that placing the pipes at 0, 1 and 2 in the child
// never overwrites one of them.
Descriptor aboveStandardStreams(int fd) {
    if (fd > 2) return Descriptor(fd);
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int error = errno;
    ::close(fd);
    if (moved < 0) throwError(error, "pipe");
    return Descriptor(moved);
}

struct Pipe {
    Descriptor read, write;
};

Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throwErrno("pipe");
    Descriptor read(fds[0]);
    Descriptor write(fds[1]);
    return {aboveStandardStreams(read.release()), aboveStandardStreams(write.release())};
}

void setNonBlocking(const Descriptor& fd) {
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) throwErrno("pipe");
}

// The status of the child `pid` once it has ended, nullopt while it runs.
std::optional<int> endedChild(pid_t pid) {
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0) throwErrno("waitpid");
    if (result == pid) return status;
    return std::nullopt;
}

}  // namespace

// Child and Exchange, the two parts of a started child, stand outside the unnamed namespace,
// since StartedChild holds them.

// A started child that is killed and reaped if the runner leaves early by an exception.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            waitBlocking();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool ended() {
        if (reaped_) return true;
        std::optional<int> status = endedChild(pid_);
        reaped_ = status.has_value();
        status_ = status.value_or(0);
        return reaped_;
    }

    // SIGTERM, up to the grace period for the child to end, then SIGKILL; always reaped.
    void terminate() {
        ::kill(pid_, SIGTERM);
        std::int64_t graceEnd = uptimeNanoseconds() + kGraceNanoseconds;
        while (!ended() && uptimeNanoseconds() < graceEnd) {
            timespec step{0, kStepNanoseconds};
            ::nanosleep(&step, nullptr);
        }
        if (reaped_) return;
        ::kill(pid_, SIGKILL);
        waitBlocking();
    }

    int status() const { return status_; }

  private:
    void waitBlocking() {
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }

    pid_t pid_;
    int status_ = 0;
    bool reaped_ = false;
};

namespace {

// SIGPIPE blocked in the calling thread while input is written to a child that may have
// closed its end; a SIGPIPE raised meanwhile is taken from the pending set before the
// mask is restored, so it never reaches the process.
class SigpipeBlocked {
  public:
    SigpipeBlocked() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
    }
    ~SigpipeBlocked() {
        if (!wasPending_) {
            timespec none{0, 0};
            while (sigtimedwait(&pipeSignal_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

  private:
    sigset_t pipeSignal_{}, previous_{};
    bool wasPending_ = false;
};

}  // namespace

// The child's standard input, output and error as seen from the runner, all non-blocking.
struct Exchange {
    Exchange(Descriptor in, Descriptor out, Descriptor err, const std::optional<std::string>& text)
        : input(std::move(in)),
          output(std::move(out)),
          errors(std::move(err)),
          pending(text.value_or("")) {
        for (const Descriptor* fd : {&input, &output, &errors}) setNonBlocking(*fd);
    }

    // Closes the runner's ends; a child still writing then meets a closed pipe.
    void close() {
        input = Descriptor();
        output = Descriptor();
        errors = Descriptor();
    }

    Descriptor input, output, errors;
    std::string pending;  // the whole input
    std::size_t written = 0;
    ChildOutcome outcome;

    // Reads what `fd` holds now into `into`; closes it at end-of-file.
    void drain(Descriptor& fd, std::string& into) {
        char buffer[65536];
        while (fd) {
            ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                fd = Descriptor();
            } else if (errno == EAGAIN) {
                return;
            } else if (errno != EINTR) {
                throwErrno("read");
            }
        }
    }

    void feed() {
        while (input && written < pending.size()) {
            ssize_t put = ::write(input.get(), pending.data() + written, pending.size() - written);
            if (put >= 0) {
                written += static_cast<std::size_t>(put);
            } else if (errno == EAGAIN) {
                return;
            } else if (errno != EINTR) {
                break;  // the child closed its standard input: it takes no more
            }
        }
        input = Descriptor();
    }

    // Waits until a pipe is ready or `nanoseconds` have passed, then serves the pipes.
    void serve(std::int64_t nanoseconds) {
        pollfd fds[3] = {
            {output.get(), POLLIN, 0}, {errors.get(), POLLIN, 0}, {input.get(), POLLOUT, 0}};
        int milliseconds = static_cast<int>((nanoseconds + 999'999) / 1'000'000);
        if (::poll(fds, 3, milliseconds) < 0 && errno != EINTR) throwErrno("poll");
        drain(output, outcome.output);
        drain(errors, outcome.errors);
        feed();
    }
};

namespace {

// Starts `path` with the file actions given and `flags` besides the signal settings: the
// child starts with no blocked signals and SIGPIPE at its default, whatever the calling thread
// had set.
pid_t spawnWith(const std::string& path, const std::vector<std::string>& arguments,
                const posix_spawn_file_actions_t& actions, short flags) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throwError(error, path);
    return pid;
}

// File actions destroyed with the object.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

pid_t spawn(const ChildProgram& program, const Pipe& in, const Pipe& out, const Pipe& err) {
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), in.read.get(), 0);
    posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), 1);
    posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), 2);
    posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    return spawnWith(program.path, program.arguments, *actions.get(), 0);
}

}  // namespace

bool ChildOutcome::exitedWithZero() const {
    return !timedOut && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

struct StartedChild::Running {
    Running(const ChildProgram& program, Pipe in, Pipe out, Pipe err)
        : child(spawn(program, in, out, err)),
          limit(program.limitNanoseconds),
          // The child's ends stay in the arguments and close as the constructor returns, so
          // that end-of-file reaches each side.
          exchange(std::move(in.write), std::move(out.read), std::move(err.read), program.input) {}

    Child child;
    std::int64_t limit;
    Exchange exchange;
};

StartedChild::StartedChild(const ChildProgram& program)
    : running_(std::make_unique<Running>(program, makePipe(), makePipe(), makePipe())) {}

StartedChild::~StartedChild() = default;
StartedChild::StartedChild(StartedChild&&) noexcept = default;
StartedChild& StartedChild::operator=(StartedChild&&) noexcept = default;

ChildOutcome StartedChild::finish() {
    Child& child = running_->child;
    Exchange& exchange = running_->exchange;
    std::int64_t deadline = uptimeNanoseconds() + running_->limit;
    SigpipeBlocked quietPipe;
    exchange.feed();
    while (!child.ended()) {
        std::int64_t remaining = deadline - uptimeNanoseconds();
        if (remaining <= 0) {
            exchange.close();
            child.terminate();
            ChildOutcome outcome;
            outcome.timedOut = true;
            outcome.waitStatus = child.status();
            return outcome;
        }
        exchange.serve(std::min(remaining, kStepNanoseconds));
    }
    // Everything the child wrote before it ended is in the pipes now; what a descendant
    // that still holds them writes later is not waited for.
    exchange.drain(exchange.output, exchange.outcome.output);
    exchange.drain(exchange.errors, exchange.outcome.errors);
    exchange.outcome.waitStatus = child.status();
    return std::move(exchange.outcome);
}

ChildOutcome runChild(const ChildProgram& program) {
    return StartedChild(program).finish();
}

std::optional<int> launch(const std::string& path, const std::vector<std::string>& arguments,
                          std::int64_t limitNanoseconds) {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    pid_t pid = spawnWith(path, arguments, *actions.get(), POSIX_SPAWN_SETSID);
    std::int64_t deadline = uptimeNanoseconds() + limitNanoseconds;
    for (;;) {
        if (std::optional<int> status = endedChild(pid)) return status;
        if (uptimeNanoseconds() >= deadline) break;
        timespec step{0, kStepNanoseconds};
        ::nanosleep(&step, nullptr);
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return std::nullopt;
}

}  // namespace platform
