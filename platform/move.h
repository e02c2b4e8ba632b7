// Moving an item to a new name on the same volume: never replacing what is there, or
// replacing a file in one step.
#pragma once

#include <string>

namespace platform {

// Renames `from` to `to` with renameat2(RENAME_NOREPLACE): fails with EEXIST when anything,
// even a dangling symbolic link, stands at `to`. A symbolic link at `from` is moved as the
// link itself. Throws std::system_error naming both paths.
void moveWithoutReplacing(const std::string& from, const std::string& to);

// Renames the file `from` to `to` in one step, replacing the file that stands at `to`:
// readers see either the old file or the new one whole. Throws std::system_error naming both
// paths.
void replaceWith(const std::string& from, const std::string& to);

}  // namespace platform
