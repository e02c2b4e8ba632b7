// File-system services: attributes without following links, descriptors opened without
// following a final link, real paths, lexical path cleaning, a directory walk that never
// follows links, and the name lookup of a file system that treats canonically equivalent
// names as one. Errors are std::system_error with the path in the description.
#pragma once

#include <sys/stat.h>

#include <dirent.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

// lstat; throws std::system_error when the attributes cannot be read.
struct stat statNoFollow(const std::string& path);

enum class Links { notFollowed, followed };

// The attributes of the item at `path` (lstat; stat with Links::followed, where a dangling
// link reads as nothing); nullopt when nothing is there (ENOENT, or ENOTDIR: a file stands
// where a folder of the path should be). Other failures throw std::system_error.
std::optional<struct stat> attributesIfPresent(const std::string& path,
                                               Links links = Links::notFollowed);
// fstat of an open descriptor; `path` names it in the error.
struct stat attributesOf(const Descriptor& file, const std::string& path);

// Which item a name stands for: its volume and its number there. Equal identities are one
// item, whatever it is called now, since a rename keeps both.
struct ItemIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const ItemIdentity&) const = default;
};

// The identity of the item at `path` itself, a symbolic link not followed; nullopt when
// nothing is there. Other failures throw std::system_error.
std::optional<ItemIdentity> identityNoFollow(const std::string& path);

// Checks that this process may use the item at `path` as `mode` asks (R_OK, W_OK, X_OK,
// or'ed), by its real user and group ids, as access(2) does (a final symbolic link is
// followed); throws std::system_error naming `path` when it may not.
void checkAccess(const std::string& path, int mode);

// A folder's listing, read entry by entry from its start; "." and ".." are left out. It owns
// the folder's descriptor, which is closed with it, also when the constructor throws.
class FolderListing {
  public:
    // Lists the folder open as `folder`; `path` names it in errors.
    FolderListing(Descriptor folder, std::string path);
    // Opens the folder at `path` (O_NOFOLLOW unless `links` is Links::followed); nullopt,
    // errno kept, when it cannot be opened as a folder.
    static std::optional<FolderListing> open(const std::string& path,
                                             Links links = Links::notFollowed);

    // The next entry, valid until the next call; nullptr after the last. A failed read
    // throws std::system_error rather than ending the listing early.
    const dirent* next();
    // The folder's descriptor, for calls relative to it.
    int descriptor() const;
    const std::string& path() const { return path_; }

  private:
    struct Close {
        void operator()(DIR* directory) const;
    };
    std::unique_ptr<DIR, Close> directory_;
    std::string path_;
};

// The names in the folder open as `folder`, "." and ".." left out; `path` names it in
// errors. Reads a duplicate of the descriptor, from the folder's start.
std::vector<std::string> entryNames(int folder, const std::string& path);
// The same of the folder at `path`, opened without following a final link.
std::vector<std::string> entryNames(const std::string& path);

struct OpenRegular {
    bool followLink = false;  // a symbolic link as the last component is refused (ELOOP)
    bool writable = false;    // read and write instead of read only
};

// Opens `path` without blocking and checks what was opened: nullopt unless it is a regular
// file. A FIFO, a device or a folder put in place after an earlier check can therefore
// neither stall the caller nor be read as a file. Open errors throw std::system_error. With
// `attributes`, the opened item's attributes are left there.
std::optional<Descriptor> openRegularFile(const std::string& path, OpenRegular how = {},
                                          struct stat* attributes = nullptr);

// Reads a whole file of at most `limit` bytes, opened as openRegularFile opens it with `how`
// (without blocking, and without following a final link unless `how.followLink`) and read
// only when the descriptor is a regular file: a FIFO, a device or a folder at `path` neither
// stalls the caller nor is read. Throws std::system_error naming `path`: the open's error,
// EINVAL for anything but a regular file, EFBIG for a file longer than `limit`.
std::string readFileUpTo(const std::string& path, std::size_t limit, OpenRegular how = {});
// Reads from an open descriptor's current offset, at most `limit` + 1 bytes, so that the
// caller can tell a file longer than `limit` from one of exactly `limit` bytes without holding
// more; `path` names it in errors.
std::string readUpTo(const Descriptor& file, std::size_t limit, const std::string& path);

// Writes all of `bytes` at `fd`'s offset, again after an interrupted or partial write. False,
// with errno set, when a write fails; what was written before the failure stays written.
bool writeWhole(int fd, std::string_view bytes) noexcept;

// POSIX realpath; nullopt when it fails.
std::optional<std::string> realPath(const std::string& path);

// Real paths of files that are not symbolic links themselves (as a walk that never follows
// links meets them): the folder's real path, resolved once per folder, followed by the
// file's name. Resolving each file afresh would cost a readlink per component and file.
class FolderRealPaths {
  public:
    // nullopt when the file's folder cannot be resolved.
    std::optional<std::string> of(const std::string& file);

  private:
    std::unordered_map<std::string, std::optional<std::string>> folders_;
};

// Absolute (against the current folder) and cleaned of "." and ".." by text alone;
// symbolic links are left as they are. No trailing "/" except for the root itself.
std::string standardizePath(const std::string& path);

std::string joinPath(const std::string& base, const std::string& relative);

// The location of `relative` under `base` as the original file system would find it: the
// exact spelling when it exists, otherwise, component by component, a directory entry whose
// name is canonically equivalent. When neither exists the exact spelling is returned, so
// that opening it reports the missing file.
std::string equivalentPath(const std::string& base, const std::string& relative);

struct WalkEntry {
    const std::string& path;      // base joined with relative
    const std::string& relative;  // "/"-separated, relative to the walk's base
    bool symlink;
    bool regular;
    bool folder;
};

// Visits every entry under `base`, hidden ones included, never descending through a symbolic
// link. A folder is visited before its contents; each folder's entries are visited as they
// are listed, before any of its subfolders is entered. The walk holds at most two
// descriptors and no call stack, whatever the depth of the tree; besides the current path it
// keeps only the names of subfolders still to be entered.
//
// Returns false, visiting nothing, when `base` itself cannot be opened as a folder. Below
// `base` nothing is skipped: a folder that cannot be opened or listed, an entry whose type
// cannot be read, a folder replaced by a link before it is entered, or a folder moved while
// the walk is inside it throws std::system_error.
bool walkTree(const std::string& base, const std::function<void(const WalkEntry&)>& visit);

}  // namespace platform
