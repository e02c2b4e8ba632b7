// Removal of an item with everything under it.
#pragma once

#include <string>

namespace platform {

// Removes `path`: a folder with all its contents, or any other item (a symbolic link is
// removed as the link, never followed). Folders are opened with O_NOFOLLOW relative to
// their parent's descriptor, so a folder swapped for a link during the removal is not
// followed either. Throws std::system_error at the first item that cannot be removed,
// including a missing `path`.
void removeTree(const std::string& path);

}  // namespace platform
