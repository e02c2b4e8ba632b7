/*
 * Renames items by path, in one system call each.
 */
#include "platform/move.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {

void moveWithoutReplacing(const std::string& from, const std::string& to) {
    // The kernel tests `to` and renames in one step, so nothing can appear there in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        throwErrno(from + " -> " + to);
    }
}

void replaceWith(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throwErrno(from + " -> " + to);
}

}  // namespace platform
