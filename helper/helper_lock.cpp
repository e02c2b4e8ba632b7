/*
 * Polls for an exclusive lock on a file in the user's support folder until it is acquired, the
 * attempt fails or the wait runs out.
 */
#include "helper/helper_lock.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "helper/build.h"
#include "helper/failure.h"
#include "platform/folders.h"
#include "platform/home_folder.h"
#include "platform/monotonic_clock.h"

namespace helper {
namespace {

constexpr const char* kSupportFolder = "Library/Application Support/Velmora Panel";
constexpr std::int64_t kWaitNanoseconds = 5'000'000'000;
constexpr std::chrono::microseconds kPollInterval{50'000};

std::string lockFilePath() {
    std::string folder = platform::joinPath(platform::homeFolder(), kSupportFolder);
    platform::createFolders(folder, 0700);
    // The name carries the build's namespace, so builds with different values use different files
    // and do not block one another.
    return platform::joinPath(folder, "helper-" + std::string(Build::namespace_) + ".lock");
}

}  // namespace

platform::HeldLock takeHelperLock() {
    platform::Descriptor file = platform::openLockFile(lockFilePath());
    if (!file) throw Failure("LOCK", "The helper lock file cannot be opened.");
    std::int64_t deadline = platform::uptimeNanoseconds() + kWaitNanoseconds;
    for (;;) {
        platform::LockAttempt attempt = platform::tryLockExclusive(file);
        // The descriptor moves into the returned lock, so the caller must keep that object for as
        // long as it needs the exclusion.
        if (attempt == platform::LockAttempt::acquired) return platform::HeldLock(std::move(file));
        if (attempt == platform::LockAttempt::failed) {
            throw Failure("LOCK", "The helper lock cannot be taken.");
        }
        // Tested after the attempt, so even a late start tries once.
        if (platform::uptimeNanoseconds() >= deadline) {
            throw Failure("BUSY", "An earlier request is still running; try again later.");
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace helper
