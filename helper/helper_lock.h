// The per-user helper lock, which lets one helper run at a time.
#pragma once

#include "platform/file_lock.h"

namespace helper {

// Creates the helper support folder in the home folder (missing folders 0700), opens the
// lock file in it (0600, never through a symbolic link) and takes its exclusive lock,
// trying every 50 ms for at most 5 s of monotonic time. Raises "LOCK" when the file cannot
// be opened or locked and "BUSY" when another run kept it; a folder that cannot be created
// is a platform error.
platform::HeldLock takeHelperLock();

}  // namespace helper
