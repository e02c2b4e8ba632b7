#include "platform/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files.h"
#include "platform/folder_stack.h"
#include "platform/system_errors.h"

namespace platform {
namespace {

// The names in the folder, in listing order; the folder's descriptor is closed afterwards.
std::vector<std::string> namesOf(Descriptor folder, const std::string& path) {
    FolderListing listing(std::move(folder), path);
    std::vector<std::string> names;
    while (const dirent* entry = listing.next()) names.emplace_back(entry->d_name);
    return names;
}

// Empties a folder on a folder stack, whose names are all the entries of each folder: they
// are removed in listing order. A subfolder is listed when its turn comes, removed at once
// when empty (it need not be searchable then), otherwise entered and removed once emptied,
// back in its parent.
class Remover final : FolderStack::Steps {
  public:
    explicit Remover(std::string path)
        : stack_(std::move(path), {.activity = "removal", .climbFailsAtFolderLeft = true}) {}

    void empty(Descriptor folder) {
        std::vector<std::string> names = entryNames(folder.get(), stack_.path());
        stack_.start(std::move(folder));
        stack_.queue(std::move(names));
        stack_.run(*this);
    }

  private:
    void take(const std::string& name) override {
        struct stat attributes {};
        if (::fstatat(stack_.current(), name.c_str(), &attributes, AT_SYMLINK_NOFOLLOW) != 0) {
            throwErrno(stack_.path());
        }
        if (S_ISDIR(attributes.st_mode)) return removeFolder(name);
        if (::unlinkat(stack_.current(), name.c_str(), 0) != 0) throwErrno(stack_.path());
    }

    // Listing the subfolder and entering it take a descriptor each, one after the other; the
    // folder entered must be the one listed.
    void removeFolder(const std::string& name) {
        Descriptor listed = stack_.openSubfolder(name);
        struct stat identity = attributesOf(listed, stack_.path());
        std::vector<std::string> names = namesOf(std::move(listed), stack_.path());
        if (names.empty()) return removeEmpty(name);
        stack_.descend(name, ItemIdentity{identity.st_dev, identity.st_ino});
        stack_.queue(std::move(names));
    }

    void left(const std::string& subfolder) override { removeEmpty(subfolder); }

    // Removes the empty subfolder `name` of the current folder; path() is its path.
    void removeEmpty(const std::string& name) {
        if (::unlinkat(stack_.current(), name.c_str(), AT_REMOVEDIR) != 0) {
            throwErrno(stack_.path());
        }
    }

    FolderStack stack_;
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
