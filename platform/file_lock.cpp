#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace platform {

Descriptor openLockFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return Descriptor(fd);
}

LockAttempt tryLockExclusive(const Descriptor& file) {
    int result;
    do {
        result = ::flock(file.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return LockAttempt::acquired;
    return errno == EWOULDBLOCK ? LockAttempt::heldElsewhere : LockAttempt::failed;
}

void unlockAndClose(Descriptor& file) {
    if (!file) return;
    ::flock(file.get(), LOCK_UN);
    file = Descriptor();
}

}  // namespace platform
