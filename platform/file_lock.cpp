#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/system_errors.h"

namespace platform {

namespace {

constexpr mode_t kLockMode = 0600;

int openRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, kLockMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Sets a lock file of this user's that is no longer read-write for its owner (made under an
// unusual umask, or changed since) back to 0600. Anything else is left as it is.
void repairMode(const std::string& path) {
    Descriptor file(openRetrying(path, O_RDONLY | O_NONBLOCK));
    struct stat attributes {};
    if (!file || ::fstat(file.get(), &attributes) != 0) return;
    if (S_ISREG(attributes.st_mode) && attributes.st_uid == ::geteuid()) {
        ::fchmod(file.get(), kLockMode);
    }
}

}  // namespace

Descriptor openLockFile(const std::string& path) {
    Descriptor file(openRetrying(path, O_RDWR | O_CREAT));
    if (!file && errno == EACCES) {
        repairMode(path);
        file = Descriptor(openRetrying(path, O_RDWR | O_CREAT));
    }
    struct stat attributes {};
    if (file && ::fstat(file.get(), &attributes) == 0 && attributes.st_uid == ::geteuid() &&
        (attributes.st_mode & 07777) != kLockMode) {
        // Created under the umask, or left with other permissions: exactly 0600 again.
        ::fchmod(file.get(), kLockMode);
    }
    return file;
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

bool lockHeldElsewhere(const std::string& path) {
    std::optional<Descriptor> file;
    try {
        file = openRegularFile(path);
    } catch (const std::system_error& error) {
        // Nothing is there (ENOENT, or ENOTDIR: a file stands where a folder of the path
        // should be).
        if (error.code() == std::errc::no_such_file_or_directory ||
            error.code() == std::errc::not_a_directory) {
            return false;
        }
        throw;
    }
    if (!file) return false;
    switch (tryLockExclusive(*file)) {
        case LockAttempt::acquired:
            unlockAndClose(*file);
            return false;
        case LockAttempt::heldElsewhere:
            return true;
        case LockAttempt::failed:
            break;
    }
    throwErrno(path);
}

}  // namespace platform
