// Folders the installer writes into, made safe before use.
#pragma once

#include <string>

namespace installer {

// Walks the absolute `path` from the component below "/" down to `path` itself. An existing
// component must be a real folder, not a symbolic link (even to a folder) or anything else,
// or the walk stops with the unsafe-folder InstallFailure. A missing component is created,
// alone, with permissions 0700; a creation that fails (a dangling link at its name, for
// instance) throws the platform's std::system_error. Existing folders are left as they are,
// and nothing created is removed again on failure. "/" itself is never examined.
void ensureDirectory(const std::string& path);

}  // namespace installer
