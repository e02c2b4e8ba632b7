/*
 * Collects a folder walk into a sorted list, and throws on the first entry that is neither a
 * regular file nor a folder.
 */
#include "release_tree.h"

#include <algorithm>

#include "options.h"
#include "platform/files.h"

namespace velmora_release {

std::vector<TreeEntry> releaseTree(const std::string& root) {
    std::vector<TreeEntry> entries;
    bool opened = platform::walkTree(root, [&](const platform::WalkEntry& entry) {
        if (entry.symlink) throw ToolError(entry.path + ": symbolic links cannot be released");
        if (!entry.regular && !entry.folder) {
            throw ToolError(entry.path + ": only regular files and folders can be released");
        }
        entries.push_back({entry.relative, entry.path, entry.folder});
    });
    if (!opened) throw ToolError(root + ": not a readable folder");
    // Bytewise order puts "a" before "a/b", but "a-b" falls between them, so a folder's contents
    // need not follow it directly.
    std::sort(entries.begin(), entries.end(),
              [](const TreeEntry& a, const TreeEntry& b) { return a.relative < b.relative; });
    return entries;
}

}  // namespace velmora_release
