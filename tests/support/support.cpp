/*
 * Runs programs for the tests under controlled conditions and gives the tests files, folders and
 * comparable descriptions to work with. `run` is the centre: it forks, `execChild` prepares the
 * child and replaces it with the program, while the parent moves data through pipes in `exchange`
 * and then collects the exit in `reaped`, both under one deadline. The helpers for unprivileged
 * users and compiled locales build on the same runner, except `runUnprivileged`, which forks by
 * itself because it runs a function and not a program.
 */
#include "support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace testsupport {

ReachableCopy::ReachableCopy(const std::string& item)
    : path_(folder_ / std::filesystem::path(item).filename().string()) {
    // Others need read and search permission on the folder to reach the copy; the copied item
    // keeps its own permissions.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms(0755));
    std::filesystem::copy(item, path_, std::filesystem::copy_options::recursive);
}

// Makes `depth` nested folders named "d" and, if asked, a one-byte file in the innermost. Each
// step works relative to the open parent, so the whole path may grow longer than the system
// accepts in a single call. A depth of 3 returns "d/d/d", without the file name; a depth of 0
// returns an empty string.
std::string makeFolderChain(const std::string& base, int depth, const std::string& file) {
    int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string relative;
    for (int level = 0; level < depth && folder >= 0; ++level) {
        int child = ::mkdirat(folder, "d", 0755) == 0
                        ? ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                        : -1;
        ::close(folder);
        // A failed step leaves -1 here, which ends the loop and leads to the throw below.
        folder = child;
        relative += relative.empty() ? "d" : "/d";
    }
    if (folder >= 0 && !file.empty()) {
        int written = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        bool ok = written >= 0 && ::write(written, "x", 1) == 1;
        if (written >= 0) ::close(written);
        if (!ok) {
            ::close(folder);
            folder = -1;
        }
    }
    if (folder < 0) throw std::system_error(errno, std::generic_category(), "folder chain");
    ::close(folder);
    return relative;
}

Tree snapshot(const std::string& root) {
    namespace fs = std::filesystem;
    Tree tree;
    // A missing root gives an empty tree. The status is taken without following links, so a
    // dangling link still counts as present.
    if (!fs::exists(fs::symlink_status(root))) return tree;
    auto describe = [&tree](const fs::path& path, const std::string& relative) {
        struct stat attributes {};
        ::lstat(path.c_str(), &attributes);
        // Permission bits in decimal: 0644 appears as "420" and 0755 as "493".
        std::string mode = std::to_string(attributes.st_mode & 07777);
        // Links are tested first, because the folder and file tests below follow them and would
        // describe the target instead.
        if (fs::is_symlink(fs::symlink_status(path))) {
            tree[relative] = "link " + fs::read_symlink(path).string();
        } else if (fs::is_directory(path)) {
            tree[relative] = "folder " + mode;
        } else if (fs::is_regular_file(path)) {
            tree[relative] = "file " + mode + " " + testsupport::readFile(path);
        } else {
            tree[relative] = "special " + std::to_string(attributes.st_mode);
        }
    };
    describe(root, ".");
    // A root that is a file or a link is described by its "." entry alone.
    if (!fs::is_directory(fs::symlink_status(root))) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        describe(entry.path(), fs::relative(entry.path(), root).string());
    }
    return tree;
}

void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // For an empty file this sets the fail bit of `text`, which does no harm: its string is still
    // empty and is returned as such.
    text << file.rdbuf();
    return text.str();
}

// Writes JSON so that values of different number types give different text, which a plain dump may
// not show. A parsed {"a":[1,-2,1.5]} becomes {"a":[u1,i-2,d1.5,],}; the comma after every member
// is part of the format, which is meant for comparison and not for parsing.
std::string typedJson(const platform::Json& value) {
    using Type = platform::Json::value_t;
    switch (value.type()) {
        case Type::object: {
            std::string text = "{";
            for (const auto& [name, member] : value.items()) {
                text += platform::Json(name).dump() + ":" + typedJson(member) + ",";
            }
            return text + "}";
        }
        case Type::array: {
            std::string text = "[";
            for (const auto& element : value) text += typedJson(element) + ",";
            return text + "]";
        }
        case Type::number_unsigned:
            return "u" + value.dump();
        case Type::number_integer:
            return "i" + value.dump();
        case Type::number_float:
            return "d" + value.dump();
        // Strings, booleans and null are unambiguous in their usual form.
        default:
            return value.dump();
    }
}

namespace {

void pipeOrThrow(int fds[2]) {
    // Close-on-exec keeps the original pipe ends out of the started program. The copies that
    // `dup2` makes on 0, 1 and 2 lack the flag and survive.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
}

void redirectOutput(StandardOutput output, int pipeEnd) {
    if (output == StandardOutput::kClosed) {
        ::close(1);
    } else if (output == StandardOutput::kFull) {
        // Writes to this device fail as on a full disk.
        int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, 1) < 0) ::_exit(126);
    } else {
        ::dup2(pipeEnd, 1);
    }
}

// Every signal at its default action and none blocked, whatever the test process set (the
// runner itself ignores SIGPIPE, and a test's threads may block signals).
void defaultSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    // The system refuses to change SIGKILL and SIGSTOP; those failures are ignored, since both
    // always have their default action. Ignored signals, like the blocked mask below, would
    // otherwise pass through exec into the program.
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Keeps the first `count` CPUs of those the process may run on.
void keepCpus(int count) {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) ::_exit(126);
    // With CPUs 2, 3 and 5 allowed and a count of 1, CPU 2 stays and the others are cleared. A
    // count above the number allowed keeps them all.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (count > 0) {
            --count;
        } else {
            CPU_CLR(cpu, &allowed);
        }
    }
    if (::sched_setaffinity(0, sizeof allowed, &allowed) != 0) ::_exit(126);
}

// Runs in the forked child and ends in the new program or in `_exit`, which skips the exit
// handlers and buffered output inherited from the test process. Status 126 means that a checked
// preparation step failed, 127 that the program could not be started; a test sees either as the
// program's own status.
[[noreturn]] void execChild(const Invocation& invocation, int in[2], int out[2], int err[2]) {
    defaultSignals();
    ::dup2(in[0], 0);
    redirectOutput(invocation.output, out[1]);
    ::dup2(err[1], 2);
    if (invocation.openFileLimit > 0) {
        // Soft and hard limit are both lowered, so an unprivileged program cannot raise its limit
        // again. Descriptors that are already open stay valid.
        rlimit limit{rlim_t(invocation.openFileLimit), rlim_t(invocation.openFileLimit)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
    }
    if (invocation.cpus > 0) keepCpus(invocation.cpus);
    // An empty value removes the variable, so a test cannot pass one that is set but empty. A PATH
    // given here also decides where `execvp` looks for the program.
    for (const auto& [name, value] : invocation.env) {
        if (value.empty()) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // Comes before the exec, so a relative program path containing a slash is resolved from the
    // new folder.
    if (!invocation.cwd.empty() && ::chdir(invocation.cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const auto& argument : invocation.argv)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The floor of 0 matters: `poll` takes a negative timeout as permission to wait forever.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Feeds the input and drains both outputs without letting either pipe fill up, until both
// outputs end or the deadline passes; false when it passed.
bool exchange(const std::string& input, int in, int out, int err, Outcome& outcome,
              Clock::time_point deadline) {
    std::size_t written = 0;
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
    // Closing at once lets a child that reads its input see the end instead of waiting.
    if (input.empty()) {
        ::close(in);
        // `poll` skips entries with a negative descriptor, so -1 marks a finished stream. An `out`
        // of -1 passed in by `run` is skipped in the same way.
        fds[2].fd = -1;
    }
    bool inTime = true;
    // Only the outputs keep the loop going; input still unsent when both have ended is dropped.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        int ready = ::poll(fds, 3, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0) {
            inTime = false;
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            // Zero bytes mean that every writer has closed the pipe; a read error ends the stream
            // likewise.
            if (got <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            } else {
                (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(got));
            }
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = ::write(in, input.data() + written, input.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            // A write error ends the feeding but not the run, as a program may rightly stop before
            // reading all its input.
            if (put < 0 || written == input.size()) {
                ::close(in);
                fds[2].fd = -1;
            }
        }
    }
    for (const pollfd& open : fds) {
        if (open.fd >= 0) ::close(open.fd);
    }
    return inTime;
}

// Waits for the child until the deadline; false when it is still running then.
bool reaped(pid_t child, Clock::time_point deadline, int& status, rusage& usage) {
    for (;;) {
        // Asks without blocking, so the deadline can be checked between attempts. The child is
        // tried before the clock, so one that has already ended counts as in time even if the
        // deadline has just passed.
        pid_t ended = ::wait4(child, &status, WNOHANG, &usage);
        if (ended == child) return true;
        if (ended < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "wait4");
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string commandLine(const Invocation& invocation) {
    std::string line;
    for (const std::string& argument : invocation.argv)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

}  // namespace

Outcome run(const Invocation& invocation) {
    int in[2], out[2], err[2];
    pipeOrThrow(in);
    pipeOrThrow(out);
    pipeOrThrow(err);
    if (invocation.output != StandardOutput::kCaptured) {
        // The child's output does not come here; with kReaderGone its pipe has no reader
        // from the start.
        ::close(out[0]);
        // The value tells `exchange` that there is no output to collect, which leaves
        // `outcome.out` empty.
        out[0] = -1;
    }
    // Input written to a child that has closed its end fails with EPIPE here rather than
    // ending the test.
    ::signal(SIGPIPE, SIG_IGN);
    // One deadline covers both the exchange and the wait, so a program that closes its outputs and
    // keeps running is stopped as well.
    auto deadline = Clock::now() + std::chrono::seconds(invocation.timeLimitSeconds);
    pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) execChild(invocation, in, out, err);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent has just closed its copies of the child's ends. Had it kept the write ends, the
    // outputs would not reach their end when the child exits.
    Outcome outcome;
    bool inTime = exchange(invocation.input, in[1], out[0], err[0], outcome, deadline);
    int status = 0;
    rusage usage{};
    if (!inTime || !reaped(child, deadline, status, usage)) {
        ::kill(child, SIGKILL);
        // Collects the killed child so that it does not remain as a zombie; the loop repeats a
        // wait interrupted by a signal.
        while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        throw std::runtime_error(commandLine(invocation) + " did not end within " +
                                 std::to_string(invocation.timeLimitSeconds) + " s and was killed");
    }
    // Death by a signal is reported the way shells do: SIGKILL, number 9, gives 137.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux gives this value in kilobytes.
    outcome.peakKilobytes = usage.ru_maxrss;
    return outcome;
}

Outcome runOnOneAndEveryCpu(const Invocation& invocation) {
    Invocation oneCpu = invocation;
    oneCpu.cpus = 1;
    Outcome one = run(oneCpu);
    Outcome every = run(invocation);
    // These checks record a failure without stopping, so the caller still gets an outcome to
    // examine.
    EXPECT_EQ(every.status, one.status) << "on every CPU and on one";
    EXPECT_EQ(every.out, one.out) << "on every CPU and on one";
    EXPECT_EQ(every.err, one.err) << "on every CPU and on one";
    return every;
}

namespace {

void handTo(const std::string& owned, const std::string& id) {
    // Changing the owner to another user needs privilege, so the test process must normally be
    // root.
    if (run({{"chown", "-R", id + ":" + id, owned}}).status != 0) {
        throw std::runtime_error("cannot hand " + owned + " to the unprivileged user");
    }
}

// Runs `body` as the user `user` and writes what it returned, or why it failed, to `out`;
// never returns.
[[noreturn]] void runAs(int user, const std::function<std::string()>& body, int out) {
    int status = 0;
    std::string text;
    try {
        // The user id goes last, because without root's rights the groups could no longer be
        // changed. Setting the real, effective and saved ids together leaves no way back.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot become the user");
        }
        text = body();
    } catch (const std::exception& error) {
        // The error text travels through the same pipe as a result; the status tells the parent
        // which of the two it received.
        status = 1;
        text = error.what();
    }
    std::size_t written = 0;
    while (written < text.size()) {
        // A pipe may take only part of a long text, so writing goes on from where it stopped.
        ssize_t part = ::write(out, text.data() + written, text.size() - written);
        if (part <= 0) ::_exit(2);
        written += static_cast<std::size_t>(part);
    }
    ::_exit(status);
}

}  // namespace

Invocation asUnprivileged(const std::string& owned, Invocation call, int user) {
    std::string id = std::to_string(user);
    handTo(owned, id);
    // The switch of user happens in `setpriv`, which then runs the original command: {"cat", "f"}
    // becomes setpriv, its three options, "cat" and "f". The rest of the call, such as input and
    // limits, is unchanged.
    call.argv.insert(call.argv.begin(),
                     {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    return call;
}

// The body runs in a forked copy of the test process, so changes it makes to variables are lost
// and only its returned string comes back. Unlike `run`, this sets no time limit: a body that
// hangs holds up the test.
std::string runUnprivileged(const std::string& owned, const std::function<std::string()>& body,
                            int user) {
    handTo(owned, std::to_string(user));
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::close(pipe[0]);
        runAs(user, body, pipe[1]);
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting for the child; in the other order, a text larger than the
    // pipe's capacity would leave both sides waiting for each other.
    for (ssize_t part; (part = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (part > 0) text.append(buffer, static_cast<std::size_t>(part));
        if (part < 0 && errno != EINTR) break;
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("as user " + std::to_string(user) + ": " + text);
    }
    return text;
}

CompiledLocales::CompiledLocales(const std::vector<LocaleSource>& locales) {
    for (const LocaleSource& locale : locales) {
        // The output name is a path with a slash, which makes localedef write the locale into that
        // folder instead of the system's collection.
        Outcome made =
            run({{"localedef", "-i", locale.source, "-f", locale.charmap, folder_ / locale.name}});
        // Status 1 reports warnings only: the locale is made.
        if (made.status > 1) {
            throw std::runtime_error("localedef cannot make " + locale.name + ": " + made.err);
        }
    }
}

}  // namespace testsupport
