// Advisory whole-file locks (flock) on a lock file that is never written.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform {

// Opens `path` read-write, creating it with permissions 0600 when missing, without
// truncating it and refusing a symbolic link as the last component. An invalid Descriptor
// (errno kept) when the open fails.
Descriptor openLockFile(const std::string& path);

enum class LockAttempt { acquired, heldElsewhere, failed };

// One exclusive, non-blocking flock attempt; never waits.
LockAttempt tryLockExclusive(const Descriptor& file);

// Unlocks, then closes.
void unlockAndClose(Descriptor& file);

}  // namespace platform
