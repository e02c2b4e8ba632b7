// A recursive listing the way the system's directory enumerator lists applications: hidden
// entries are skipped, packages are listed but never entered, links are never followed, and
// folders that cannot be read are passed over.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct PackageWalkEntry {
    const std::string& path;  // the root joined with the entry's relative path
    std::string_view name;    // the last component
    bool folder;              // a folder itself, not a link to one
};

// True when `name` ends with a package extension: ".app", ".bundle", ".framework" or
// ".plugin", in any letter case, as the system's registry of package types matches them.
bool isPackageName(std::string_view name);

// Visits every entry under `root` whose name does not begin with ".", before the entries of
// the folders it contains. Folders are entered unless they are packages; links are visited
// but never followed. A folder below `root` that cannot be opened or listed is visited and
// then passed over, as is an entry whose type cannot be read. Returns false, visiting nothing,
// when `root` itself cannot be opened as a folder. Holds one descriptor at a time.
bool walkSkippingPackages(const std::string& root,
                          const std::function<void(const PackageWalkEntry&)>& visit);

}  // namespace platform
