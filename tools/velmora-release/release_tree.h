// The contents of a release folder as the release tool packs them.
#pragma once

#include <string>
#include <vector>

namespace velmora_release {

struct TreeEntry {
    std::string relative;  // "/"-separated, relative to the release folder
    std::string path;      // the release folder joined with `relative`
    bool folder;           // a folder; otherwise a regular file
};

// Every folder and regular file under `root` (the root itself left out), sorted by relative
// path, so that a folder comes before its contents. Symbolic links and special files are
// refused: a release may hold only what its inventory can describe.
std::vector<TreeEntry> releaseTree(const std::string& root);

}  // namespace velmora_release
