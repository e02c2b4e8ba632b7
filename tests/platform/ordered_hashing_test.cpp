// Hashing a list of files on several threads: every result checked in list order, the first
// failure in that order thrown whichever file failed first in time, files opened ahead only
// within the window, and nothing left open.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/ordered_hashing.h"
#include "platform/sha256.h"
#include "support/support.h"

namespace orderedhashingtest {
namespace {

constexpr std::size_t kFiles = 24;
constexpr std::size_t kNowhere = SIZE_MAX;
constexpr std::chrono::nanoseconds kHashingAlone(platform::kHashingAloneNanoseconds);

// Where the list fails, if anywhere.
struct Faults {
    std::size_t open = kNowhere;   // opening that file throws "open <index>"
    std::size_t read = kNowhere;   // that file is a folder: reading it fails
    std::size_t check = kNowhere;  // checking that file throws "check <index>"
};

std::string contentOf(std::size_t index) {
    return "file " + std::to_string(index) + std::string(index * 1000, '.');
}

int openOrThrow(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    return fd;
}

std::size_t openDescriptors() {
    return platform::entryNames("/proc/self/fd").size();
}

// The list: files 0 and 1 are read from pipes whose writers close them only after a while,
// the others are files in a folder. The calling thread hashes file 0 alone, long enough for
// the other workers to be started; file 1 then holds up the checks while the files behind it
// are hashed, and fail, on the other threads.
class HashedList {
  public:
    HashedList() {
        for (std::size_t index = 2; index < kFiles; ++index) {
            testsupport::writeFile(dir_ / std::to_string(index), contentOf(index));
        }
    }

    // Hashes the list with `faults` on `workers`; what was thrown, empty when nothing was.
    std::string hash(const Faults& faults, unsigned workers) {
        faults_ = faults;
        std::string thrown;
        try {
            platform::hashInOrder(
                {kFiles, [this](std::size_t i) { return open(i); },
                 [this](std::size_t i, const platform::StreamDigest& read) { check(i, read); }},
                workers);
        } catch (const std::exception& error) {
            thrown = error.what();
        }
        for (std::thread& writer : slowWriters_) writer.join();
        return thrown;
    }

    std::vector<std::size_t> checked;  // in the order of the checks
    std::size_t mostOpenedAhead = 0;   // files opened and not yet checked, at most

  private:
    platform::Descriptor open(std::size_t index) {
        if (index == faults_.open) throw std::runtime_error("open " + std::to_string(index));
        ++opened_;
        mostOpenedAhead = std::max(mostOpenedAhead, opened_ - checked.size());
        if (index == faults_.read) return platform::Descriptor(openOrThrow(dir_.path(), O_RDONLY));
        if (index == 0) return slowFile(index, kHashingAlone * 5);
        if (index == 1) return slowFile(index, std::chrono::milliseconds(50));
        return platform::Descriptor(openOrThrow(dir_ / std::to_string(index), O_RDONLY));
    }

    // File `index` from a pipe that ends `delay` after it is opened.
    platform::Descriptor slowFile(std::size_t index, std::chrono::nanoseconds delay) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
        std::string content = contentOf(index);
        EXPECT_EQ(::write(ends[1], content.data(), content.size()), ssize_t(content.size()));
        slowWriters_.emplace_back([writer = ends[1], delay] {
            std::this_thread::sleep_for(delay);
            ::close(writer);
        });
        return platform::Descriptor(ends[0]);
    }

    void check(std::size_t index, const platform::StreamDigest& read) {
        EXPECT_EQ(read.digest, platform::sha256(contentOf(index))) << index;
        EXPECT_EQ(read.size, std::int64_t(contentOf(index).size())) << index;
        checked.push_back(index);
        if (index == faults_.check) throw std::runtime_error("check " + std::to_string(index));
    }

    testsupport::TempDir dir_;
    Faults faults_;
    std::size_t opened_ = 0;
    std::vector<std::thread> slowWriters_;
};

struct OrderCase {
    const char* name;
    Faults faults;
    std::string thrown;  // empty: nothing
    std::size_t checks;  // files 0 to checks - 1 are checked, in order
};

TEST(OrderedHashing, DecidesAsOnePassInListOrder) {
    const std::string readFailure = "read: Is a directory";
    const std::vector<OrderCase> cases = {
        {"every file passes", {}, "", kFiles},
        {"a read fails", {.read = 5}, readFailure, 5},
        {"a check fails before a read", {.read = 9, .check = 4}, "check 4", 5},
        {"a read fails before a check", {.read = 4, .check = 9}, readFailure, 4},
        {"an open fails before a read", {.open = 3, .read = 7}, "open 3", 3},
        {"a read fails before an open", {.open = 7, .read = 3}, readFailure, 3},
        {"a check fails before an open", {.open = 7, .check = 3}, "check 3", 4},
        {"the first open fails", {.open = 0, .read = 2}, "open 0", 0},
        {"the last check fails", {.check = kFiles - 1}, "check 23", kFiles},
    };
    for (const auto& c : cases) {
        for (unsigned workers : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + ", workers: " + std::to_string(workers));
            std::size_t descriptors = openDescriptors();
            HashedList list;
            EXPECT_EQ(list.hash(c.faults, workers), c.thrown);
            std::vector<std::size_t> inOrder(c.checks);
            std::iota(inOrder.begin(), inOrder.end(), 0);
            EXPECT_EQ(list.checked, inOrder);
            EXPECT_LE(list.mostOpenedAhead, platform::kFilesAheadPerWorker * workers);
            EXPECT_EQ(openDescriptors(), descriptors);
        }
    }
}

// One worker, and so no thread, on a single CPU; one per CPU up to the cap on more.
TEST(OrderedHashing, HashesOnTheCpusTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    unsigned cpus = static_cast<unsigned>(CPU_COUNT(&allowed));
    EXPECT_EQ(platform::hashWorkers(), std::min(cpus, platform::kMostHashWorkers));

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; !CPU_COUNT(&one); ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &one);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    unsigned onOne = platform::hashWorkers();
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(onOne, 1u);
}

}  // namespace
}  // namespace orderedhashingtest
