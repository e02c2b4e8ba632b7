#include "platform/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {
namespace {

int openFolderAt(int parent, const std::string& name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the folder, last one first; the folder's descriptor is closed afterwards.
std::vector<std::string> namesOf(Descriptor folder, const std::string& path) {
    FolderListing listing(std::move(folder), path);
    std::vector<std::string> names;
    while (const dirent* entry = listing.next()) names.emplace_back(entry->d_name);
    std::reverse(names.begin(), names.end());
    return names;
}

// Empties a folder depth first with an explicit stack, holding at most two descriptors
// whatever the depth: the current folder, and briefly a subfolder being listed or entered,
// or the parent being climbed back to. Entries are removed in listing order; a subfolder is
// listed when its turn comes, removed at once when empty (it need not be searchable then),
// otherwise entered and removed once emptied. The removal climbs back through "..", whose
// identity is checked against the folder it left, so that a folder moved meanwhile cannot
// lead it elsewhere.
class Remover {
  public:
    explicit Remover(std::string path) : path_(std::move(path)) {}

    void empty(Descriptor folder) {
        std::vector<std::string> names = entryNames(folder.get(), path_);
        std::reverse(names.begin(), names.end());
        enter(std::move(folder), std::move(names));
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            if (top.names.empty()) {
                frames_.pop_back();
                if (!frames_.empty()) climb();
                continue;
            }
            std::string name = std::move(top.names.back());
            top.names.pop_back();
            removeEntry(name);
        }
    }

  private:
    struct Frame {
        dev_t device;
        ino_t inode;
        std::size_t pathLength;
        std::vector<std::string> names;  // listed, not yet removed; last one first
        std::string entered;             // the subfolder being emptied, while it is
    };

    void enter(Descriptor folder, std::vector<std::string> names) {
        struct stat attributes = attributesOf(folder, path_);
        current_ = std::move(folder);
        frames_.push_back(
            {attributes.st_dev, attributes.st_ino, path_.size(), std::move(names), {}});
    }

    void removeEntry(const std::string& name) {
        path_ = joinPath(path_.substr(0, frames_.back().pathLength), name);
        struct stat attributes {};
        if (::fstatat(current_.get(), name.c_str(), &attributes, AT_SYMLINK_NOFOLLOW) != 0) {
            throwErrno(path_);
        }
        if (S_ISDIR(attributes.st_mode)) return removeFolder(name);
        if (::unlinkat(current_.get(), name.c_str(), 0) != 0) throwErrno(path_);
    }

    // The subfolder is opened again to be entered; the names listed must be of that folder.
    void removeFolder(const std::string& name) {
        Descriptor listed = openChild(name);
        struct stat identity = attributesOf(listed, path_);
        std::vector<std::string> names = namesOf(std::move(listed), path_);
        if (names.empty()) {
            if (::unlinkat(current_.get(), name.c_str(), AT_REMOVEDIR) != 0) throwErrno(path_);
            return;
        }
        Descriptor child = openChild(name);
        struct stat attributes = attributesOf(child, path_);
        if (attributes.st_dev != identity.st_dev || attributes.st_ino != identity.st_ino) {
            throwError(ESTALE, path_ + ": folder moved during the removal");
        }
        frames_.back().entered = name;
        enter(std::move(child), std::move(names));
    }

    Descriptor openChild(const std::string& name) {
        Descriptor child(openFolderAt(current_.get(), name));
        if (!child) throwErrno(path_);
        return child;
    }

    // Back in the parent, removes the subfolder just emptied.
    void climb() {
        const Frame& parent = frames_.back();
        path_.resize(parent.pathLength);
        std::string child = joinPath(path_, parent.entered);
        Descriptor folder(::openat(current_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder) throwErrno(child);
        struct stat attributes = attributesOf(folder, path_);
        if (attributes.st_dev != parent.device || attributes.st_ino != parent.inode) {
            throwError(ESTALE, path_ + ": folder moved during the removal");
        }
        current_ = std::move(folder);
        if (::unlinkat(current_.get(), parent.entered.c_str(), AT_REMOVEDIR) != 0) {
            throwErrno(child);
        }
    }

    std::string path_;
    Descriptor current_;
    std::vector<Frame> frames_;
};

}  // namespace

void removeTree(const std::string& path) {
    struct stat attributes = statNoFollow(path);
    if (S_ISDIR(attributes.st_mode)) {
        Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) throwErrno(path);
        Remover(path).empty(std::move(folder));
        if (::rmdir(path.c_str()) != 0) throwErrno(path);
    } else if (::unlink(path.c_str()) != 0) {
        throwErrno(path);
    }
}

}  // namespace platform
