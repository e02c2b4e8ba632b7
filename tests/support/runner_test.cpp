// The process runner itself: the state a program starts in, and the time limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>

#include "support.h"

namespace testsupport {
namespace {

// The named mask of /proc/self/status as the child `cat` reports it.
std::string maskOf(const std::string& status, const std::string& name) {
    std::smatch found;
    std::regex line(name + ":\\s*([0-9a-f]+)");
    return std::regex_search(status, found, line) ? found[1].str() : "absent";
}

// Whatever the test process ignores or blocks, the child starts as a shell would start it.
TEST(Runner, StartsTheChildWithEverySignalAtItsDefault) {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &ignored, &before), 0);
    sigset_t blocked, was;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGPIPE);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &was), 0);

    Outcome status = run({{"cat", "/proc/self/status"}});
    ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
    ::sigaction(SIGINT, &before, nullptr);
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(maskOf(status.out, "SigIgn"), "0000000000000000");
    EXPECT_EQ(maskOf(status.out, "SigBlk"), "0000000000000000");
}

// The one-CPU side of runOnOneAndEveryCpu: a single CPU, not the test's whole set.
TEST(Runner, RunsTheChildOnAsManyCpusAsAsked) {
    Invocation call{{"cat", "/proc/self/status"}};
    call.cpus = 1;
    Outcome status = run(call);
    ASSERT_EQ(status.status, 0) << status.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(status.out, found, std::regex("Cpus_allowed_list:\\s*(\\S+)")));
    EXPECT_TRUE(std::regex_match(found[1].str(), std::regex("[0-9]+"))) << found[1];
}

TEST(Runner, KillsAProgramPastItsTimeLimitAndNamesIt) {
    Invocation call{{"sleep", "30"}};
    call.timeLimitSeconds = 1;
    auto start = std::chrono::steady_clock::now();
    try {
        run(call);
        ADD_FAILURE() << "no time limit";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "sleep 30 did not end within 1 s and was killed");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace testsupport
