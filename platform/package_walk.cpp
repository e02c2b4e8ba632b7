#include "platform/package_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

// Whether the entry is a folder (not a link to one); nullopt when its type cannot be read.
std::optional<bool> isFolder(const FolderListing& parent, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat attributes {};
    if (::fstatat(parent.descriptor(), entry.d_name, &attributes, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return S_ISDIR(attributes.st_mode);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// Visits the listing of one folder; returns the subfolders to enter, in listing order. A
// listing that fails part way is passed over from there, as a folder that cannot be read.
std::vector<std::string> visitFolder(FolderListing& folder, const std::string& path,
                                     const std::function<void(const PackageWalkEntry&)>& visit) {
    std::vector<std::string> subfolders;
    for (;;) {
        const dirent* entry = nullptr;
        try {
            entry = folder.next();
        } catch (const std::system_error&) {
            return subfolders;
        }
        if (entry == nullptr) return subfolders;
        std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;
        std::optional<bool> folderEntry = isFolder(folder, *entry);
        if (!folderEntry) continue;
        std::string child = joinPath(path, std::string(name));
        visit(PackageWalkEntry{child, name, *folderEntry});
        if (*folderEntry && !isPackageName(name)) subfolders.push_back(std::move(child));
    }
}

}  // namespace

bool isPackageName(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kExtensions{".app", ".bundle", ".framework",
                                                                 ".plugin"};
    for (std::string_view extension : kExtensions) {
        if (name.size() > extension.size() && endsWithIgnoringCase(name, extension)) return true;
    }
    return false;
}

bool walkSkippingPackages(const std::string& root,
                          const std::function<void(const PackageWalkEntry&)>& visit) {
    std::optional<FolderListing> first = FolderListing::open(root);
    if (!first) return false;
    // Folders still to be entered, the next one last, so that each folder's contents are
    // visited before those of the folders listed after it.
    std::vector<std::string> pending = visitFolder(*first, root, visit);
    first.reset();
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        std::string path = std::move(pending.back());
        pending.pop_back();
        std::optional<FolderListing> folder = FolderListing::open(path);
        if (!folder) continue;
        std::vector<std::string> inside = visitFolder(*folder, path, visit);
        folder.reset();
        pending.insert(pending.end(), std::make_move_iterator(inside.rbegin()),
                       std::make_move_iterator(inside.rend()));
    }
    return true;
}

}  // namespace platform
