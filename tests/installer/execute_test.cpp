// The child runner of the install: outputs, failures and their messages, time-outs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "installer/engine/execute.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "support/support.h"

namespace installer {
namespace {

// Held as a std::string so that the cases below can append the expected text with +.
const std::string kCheckFailed = messages::kCheckFailed;

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A user-perceived character of three code points: a base letter and two combining marks.
const std::string kCluster = "e\xCC\x81\xCC\xA3";

// A case that leaves out the last member gets an empty `failure`, which means the child must
// succeed.
struct Case {
    const char* name;
    std::string script;                  // run by /bin/sh -c with the error file as $0
    std::string errorFile;               // what the child copies to its standard error
    std::optional<std::string> input;    // given to the child
    std::string output;                  // its standard output, when it succeeds
    std::optional<std::string> failure;  // the message raised instead
};

TEST(Execute, OutputsAndFailures) {
    // Each kCluster is 3 code points in 5 bytes, so the 1,000 of them are 3,000 code points and
    // 5,000 bytes. A limit of 800 counted in either unit would give a text other than the 800
    // whole clusters expected. Error text that is not valid UTF-8 is left out of the message
    // altogether. The last case overfills an ordinary pipe buffer on both outputs, so a runner
    // that emptied one pipe to its end before reading the other would block along with the child.
    const Case cases[] = {
        {"silent success", "exit 0", "", {}, ""},
        {"output despite error output", "echo out; echo err >&2", "", {}, "out\n"},
        {"status 1 with x", "cat \"$0\" >&2; exit 1", "x", {}, "", kCheckFailed + "x"},
        {"final line feed dropped", "cat \"$0\" >&2; exit 1", "x\n", {}, "", kCheckFailed + "x"},
        {"final space and CR LF dropped",
         "cat \"$0\" >&2; exit 1",
         "x \r\n",
         {},
         "",
         kCheckFailed + "x"},
        {"final Unicode spaces dropped, inner ones kept",
         "cat \"$0\" >&2; exit 1",
         "a \xE2\x80\xA8"
         "b\xC2\xA0\xE2\x80\xA9\n\t",
         {},
         "",
         kCheckFailed + "a \xE2\x80\xA8"
                        "b"},
        {"killed by a signal", "kill -9 $$", "", {}, "", kCheckFailed},
        {"1,000 characters cut to 800",
         "cat \"$0\" >&2; exit 3",
         repeat(kCluster, 1000),
         {},
         "",
         kCheckFailed + repeat(kCluster, 800)},
        {"exactly 800 characters",
         "cat \"$0\" >&2; exit 3",
         repeat(kCluster, 800),
         {},
         "",
         kCheckFailed + repeat(kCluster, 800)},
        {"a space at the cut dropped",
         "cat \"$0\" >&2; exit 3",
         repeat(kCluster, 799) + " tail",
         {},
         "",
         kCheckFailed + repeat(kCluster, 799)},
        {"invalid UTF-8", "cat \"$0\" >&2; exit 1", "bad \xC3\x28 bytes", {}, "", kCheckFailed},
        {"absent input reads end-of-file", "cat; echo end", "", {}, "end\n"},
        {"input is fed, then closed", "cat", "", std::string("line one\nline two"),
         "line one\nline two"},
        {"1 MiB on each pipe",
         "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2",
         "",
         {},
         std::string(1 << 20, '\0')},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir / "error", c.errorFile);
        try {
            // The 10-second limit turns a child that hangs into a failed case instead of a stuck
            // test.
            std::string output = execute("/bin/sh", {"-c", c.script, dir / "error"}, c.input, 10);
            EXPECT_FALSE(c.failure) << "succeeded";
            EXPECT_EQ(output, c.output);
        } catch (const InstallFailure& failure) {
            // When success was expected, the comparison with "(success)" fails and prints the
            // message that was raised.
            EXPECT_EQ(std::string(failure.what()), c.failure.value_or("(success)"));
        }
    }
}

TEST(Execute, ChildInheritsNoOtherDescriptor) {
    int open = ::open("/dev/null", O_RDONLY);  // inheritable: no close-on-exec
    // Numbers 0 to 2 are the child's own standard streams, so only a higher one can show
    // inheritance. A failed open, -1, also stops here.
    ASSERT_GE(open, 3);
    std::string script =
        "if test -e /proc/$$/fd/" + std::to_string(open) + "; then echo inherited; fi";
    EXPECT_EQ(execute("/bin/sh", {"-c", script}), "");
    ::close(open);
}

TEST(Execute, MissingProgramRaisesThePlatformError) {
    try {
        // The error number from starting the program must reach the caller, rather than an exit
        // status or an install message.
        execute("/nonexistent/program", {});
        FAIL() << "started";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
}

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
// was not waited for still exists, so ESRCH proves both. errno is read only after kill has failed.
bool reaped(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The child writes its process id, then outlives the limit; one case also ignores SIGTERM.
TEST(Execute, TimeOutTerminatesAndReapsTheChild) {
    for (const char* prefix : {"", "trap '' TERM; "}) {
        SCOPED_TRACE(prefix);
        testsupport::TempDir dir;
        // The shell records its own id and stays the parent of the short sleeps, so the id read
        // later is that of the process execute() started. The output "early" shows that output
        // before the limit does not count as success.
        std::string script =
            std::string(prefix) + "echo $$ >\"$0\"; echo early; " + "while :; do sleep 0.1; done";
        auto start = std::chrono::steady_clock::now();
        try {
            execute("/bin/sh", {"-c", script, dir / "pid"}, std::nullopt, 0.5);
            FAIL() << "no time-out";
        } catch (const InstallFailure& failure) {
            EXPECT_STREQ(failure.what(), messages::kTooLong);
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed.count(), 0.5);
        // `*prefix` is the terminating zero for the plain case, which gives 1.5 seconds. The case
        // that ignores SIGTERM gets 2.5, leaving time for a signal that cannot be ignored.
        EXPECT_LT(elapsed.count(), *prefix ? 2.5 : 1.5);
        EXPECT_TRUE(reaped(std::stoi(testsupport::readFile(dir / "pid"))));
    }
}

// A check started early: its time limit counts from the verdict, not from its start, and one
// left without a verdict is killed and reaped.
TEST(Execute, AStartedJudgementRunsUntilItsVerdict) {
    testsupport::TempDir dir;
    {
        // The child needs 0.4 seconds and the verdict is asked for after 0.5, both beyond the 0.3
        // limit. A limit counted from the start would fail this check.
        Judgement late("/bin/sh", {"-c", "sleep 0.4; echo done"}, 0.3);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Verdict verdict = late.verdict();
        EXPECT_TRUE(verdict.passed);
        EXPECT_EQ(verdict.output, "done\n");
    }
    pid_t pid = 0;
    {
        // `exec` replaces the shell with sleep under the same process id, so the id in the file is
        // that of the process to be killed.
        Judgement abandoned("/bin/sh", {"-c", "echo $$ >\"$0\"; exec sleep 30", dir / "pid"});
        // The redirection creates the file before echo fills it, so existence alone is not enough:
        // stoi would throw on an empty text.
        while (!std::filesystem::exists(dir / "pid") ||
               testsupport::readFile(dir / "pid").empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = std::stoi(testsupport::readFile(dir / "pid"));
    }
    EXPECT_TRUE(reaped(pid));
}

}  // namespace
}  // namespace installer
