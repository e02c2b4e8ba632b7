// Folders the installer writes into, made safe before use.
#pragma once

#include <functional>
#include <string>

namespace installer {

// Creates one folder whose parent exists, with exactly the permissions 0700.
using CreateFolder = std::function<void(const std::string& path)>;
// The system's own: platform::createFolder with 0700.
void createPrivateFolder(const std::string& path);

// Walks the absolute `path` from the component below "/" down to `path` itself. An existing
// component must be a real folder, not a symbolic link (even to a folder) or anything else,
// or the walk stops with the unsafe-folder InstallFailure. A missing component is created,
// alone, through `create`; a creation that fails (a dangling link at its name, for
// instance) throws the platform's std::system_error, unless another process has just made
// the same folder: a real folder of this user's found there then is accepted. Existing
// folders are left as they are, and nothing created is removed again on failure. "/" itself
// is never examined.
void ensureDirectory(const std::string& path, const CreateFolder& create = createPrivateFolder);

}  // namespace installer
