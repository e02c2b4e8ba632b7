// Advisory whole-file locks (flock) on a lock file that is never written.
#pragma once

#include <string>
#include <utility>

#include "platform/files.h"

namespace platform {

// Opens `path` read-write, creating it when missing, without truncating it and refusing a
// symbolic link as the last component. A lock file of this user's has exactly the
// permissions 0600 afterwards, whatever the umask it was made under: one that its owner
// could no longer open read-write is repaired first. An invalid Descriptor (errno kept)
// when the open fails.
Descriptor openLockFile(const std::string& path);

enum class LockAttempt { acquired, heldElsewhere, failed };

// One exclusive, non-blocking flock attempt; never waits.
LockAttempt tryLockExclusive(const Descriptor& file);

// Unlocks, then closes.
void unlockAndClose(Descriptor& file);

// Whether another holder has the exclusive lock of the lock file at `path`: one non-blocking
// attempt on the file as it is (opened read-only, without following a link or blocking),
// released at once. Creates and changes nothing; false when nothing is there, or something
// other than a regular file (not a lock file of ours, and not opened to find out). Other failures
// throw std::system_error naming `path`.
bool lockHeldElsewhere(const std::string& path);

// A lock file whose exclusive lock this process holds; unlocked, then closed, when it goes
// out of scope. The file itself stays.
class HeldLock {
  public:
    explicit HeldLock(Descriptor file) : file_(std::move(file)) {}
    ~HeldLock() { unlockAndClose(file_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    Descriptor file_;
};

}  // namespace platform
