/*
 * Walks folders depth first with an explicit stack of frames, keeping just the current folder open
 * between steps. A frame holds a folder's identity, its path length and the names still to be
 * taken, while one shared path string is cut and extended as the walk moves. The owner calls
 * start, queues names and then calls run, which hands each name to take; take may descend and
 * queue more. On the way up the parent is reopened through ".." and must have the identity its
 * frame recorded.
 */
#include "platform/folder_stack.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/system_errors.h"

namespace platform {
namespace {

int openFolderAt(int parent, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ItemIdentity identityOf(const Descriptor& folder, const std::string& path) {
    struct stat attributes = attributesOf(folder, path);
    return {attributes.st_dev, attributes.st_ino};
}

}  // namespace

void FolderStack::Steps::left(const std::string&) {}

FolderStack::FolderStack(std::string base, Wording wording)
    : path_(std::move(base)), wording_(wording) {}

void FolderStack::start(Descriptor folder) {
    enter(std::move(folder), 0, std::nullopt);
}

void FolderStack::queue(std::vector<std::string> names) {
    // run() takes names from the back, so reversing keeps the given order. start() or descend()
    // must have pushed a frame first.
    std::reverse(names.begin(), names.end());
    frames_.back().names = std::move(names);
}

void FolderStack::run(Steps& steps) {
    while (!frames_.empty()) {
        Frame& top = frames_.back();
        if (top.names.empty()) {
            leave(steps);
            continue;
        }
        // Moved out before take(), which may push a frame; `top` is not used after that.
        std::string name = std::move(top.names.back());
        top.names.pop_back();
        moveTo(name);
        steps.take(name);
    }
}

Descriptor FolderStack::openSubfolder(const std::string& name) const {
    Descriptor folder(openFolderAt(current_.get(), name.c_str(), O_NOFOLLOW));
    if (!folder) throwErrno(path_);
    return folder;
}

void FolderStack::descend(const std::string& name, std::optional<ItemIdentity> expected) {
    enter(openSubfolder(name), name.size(), expected);
}

void FolderStack::moveTo(std::string_view name) {
    path_.resize(frames_.back().pathLength);
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += name;
}

// Makes `folder`, at path(), the current folder, on a frame of its own.
void FolderStack::enter(Descriptor folder, std::size_t nameLength,
                        std::optional<ItemIdentity> expected) {
    ItemIdentity identity = identityOf(folder, path_);
    if (expected && identity != *expected) moved();
    // Closes the parent's descriptor, which climb() later reopens.
    current_ = std::move(folder);
    frames_.push_back({identity, path_.size(), nameLength, {}});
}

// Drops the frame of the current folder, whose names have all been taken, and climbs back to
// the folder it was entered from.
void FolderStack::leave(Steps& steps) {
    const Frame& folder = frames_.back();
    path_.resize(folder.pathLength);
    // Copied before the frame goes: with "/a/bc" and a name length of 2, this is "bc".
    std::string name = path_.substr(folder.pathLength - folder.nameLength);
    frames_.pop_back();
    // The base has no parent to climb to, and left() is not called for it.
    if (frames_.empty()) return;
    climb();
    moveTo(name);
    steps.left(name);
}

// From the folder at path() to the one on the top frame, which ".." must be.
void FolderStack::climb() {
    std::size_t parentLength = frames_.back().pathLength;
    // Decides which path a failed open names: the parent's, or with the flag that of the folder
    // being left.
    if (!wording_.climbFailsAtFolderLeft) path_.resize(parentLength);
    Descriptor parent(openFolderAt(current_.get(), "..", 0));
    if (!parent) throwErrno(path_);
    path_.resize(parentLength);
    if (identityOf(parent, path_) != frames_.back().identity) moved();
    current_ = std::move(parent);
}

void FolderStack::moved() const {
    throwError(ESTALE, path_ + ": folder moved during the " + std::string(wording_.activity));
}

}  // namespace platform
