// A depth-first traversal of a folder tree through descriptors, holding at most two of them
// whatever the depth and keeping no call stack: the current folder, and briefly a subfolder
// being entered or the parent being climbed back to. Each folder on the way down has a frame:
// its identity (device and inode), the length of its path and the names still to be taken in
// it. A subfolder is entered by name with openat and O_NOFOLLOW, never through a link; the
// way back up goes through "..", whose identity is checked against the folder the traversal
// came down from, so that a folder moved meanwhile cannot lead it elsewhere. What is done
// with each name, and which names are subfolders to enter, is up to the traversal's Steps.
// Errors are std::system_error with the path in the description.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

class FolderStack {
  public:
    // What a traversal does with its names.
    class Steps {
      public:
        // The next name of the current folder, in the order queued; path() is its path. It may
        // enter it (descend), whose names are then taken before the rest of this folder's.
        virtual void take(const std::string& name) = 0;
        // Back in the current folder from its subfolder `name`, whose names have all been
        // taken; path() is the subfolder's path.
        virtual void left(const std::string& name);

      protected:
        ~Steps() = default;
    };

    // How the traversal's errors read.
    struct Wording {
        // Names the traversal in the error of a folder moved during it, ESTALE
        // "PATH: folder moved during the ACTIVITY"; "walk", "removal".
        std::string_view activity;
        // A way back up through ".." that cannot be opened is reported at the folder being
        // left when true, at its parent otherwise.
        bool climbFailsAtFolderLeft = false;
    };

    // `base` is the path of the folder the traversal starts in.
    FolderStack(std::string base, Wording wording);

    // Starts in the folder open as `folder`, at the base path.
    void start(Descriptor folder);
    // Queues the names to take in the current folder, in order.
    void queue(std::vector<std::string> names);
    // Takes the queued names, folder after folder, until the start folder has none left.
    void run(Steps& steps);

    // Opens `name`, a subfolder of the current folder whose path is path(), without entering
    // it.
    Descriptor openSubfolder(const std::string& name) const;
    // Enters the subfolder `name`, whose path is path(). With `expected`, the folder opened
    // must be that one (ESTALE otherwise): the one an earlier open of the name listed.
    void descend(const std::string& name, std::optional<ItemIdentity> expected = std::nullopt);
    // Sets path() to `name` in the current folder.
    void moveTo(std::string_view name);

    int current() const { return current_.get(); }
    const std::string& path() const { return path_; }

  private:
    struct Frame {
        ItemIdentity identity;
        std::size_t pathLength;
        std::size_t nameLength;          // of the folder's own name, the end of its path
        std::vector<std::string> names;  // queued, not yet taken; the next one last
    };

    void enter(Descriptor folder, std::size_t nameLength, std::optional<ItemIdentity> expected);
    void leave(Steps& steps);
    void climb();
    [[noreturn]] void moved() const;

    std::string path_;
    Wording wording_;
    Descriptor current_;
    std::vector<Frame> frames_;
};

}  // namespace platform
