/*
 * Wraps POSIX descriptors, stat calls and directory streams so that descriptors close by scope and
 * failures come back as exceptions or empty optionals. Some helpers that return nullopt leave
 * errno for their caller, which must test it before making another call. Listings serve both the
 * lookup of differently spelled names and the tree walk. The walk hands the open base folder to a
 * FolderStack, lists a duplicate of the current descriptor, reports each entry to the callback and
 * queues the subfolders, which the stack then enters in turn.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/folder_stack.h"
#include "platform/system_errors.h"
#include "platform/unicode.h"

namespace platform {

// A negative number stands for no descriptor, so an object that was released or moved from closes
// nothing.
Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test, a move onto itself would close the descriptor and then keep its stale
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

// The caller must close the number returned; the object is left at -1, which the destructor skips.
int Descriptor::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

struct stat statNoFollow(const std::string& path) {
    struct stat attributes {};
    if (::lstat(path.c_str(), &attributes) != 0) throwErrno(path);
    return attributes;
}

struct stat attributesOf(const Descriptor& file, const std::string& path) {
    struct stat attributes {};
    // Asking the descriptor describes the item that was opened, even if the path has since come to
    // name another.
    if (::fstat(file.get(), &attributes) != 0) throwErrno(path);
    return attributes;
}

namespace {

// lstat; nullopt (errno kept) when the attributes cannot be read.
std::optional<struct stat> tryStatNoFollow(const std::string& path) {
    struct stat attributes {};
    if (::lstat(path.c_str(), &attributes) != 0) return std::nullopt;
    return attributes;
}

}  // namespace

std::optional<struct stat> attributesIfPresent(const std::string& path, Links links) {
    struct stat attributes {};
    int status = links == Links::followed ? ::stat(path.c_str(), &attributes)
                                          : ::lstat(path.c_str(), &attributes);
    if (status == 0) return attributes;
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throwErrno(path);
}

void FolderListing::Close::operator()(DIR* directory) const {
    ::closedir(directory);
}

FolderListing::FolderListing(Descriptor folder, std::string path) : path_(std::move(path)) {
    // fdopendir takes the descriptor over only when it succeeds, so `folder` stays the owner until
    // the check has passed. Releasing it earlier would leak it on failure; never releasing it
    // would close it twice.
    directory_.reset(::fdopendir(folder.get()));
    if (!directory_) throwErrno(path_);
    folder.release();  // the listing owns it now
    // A duplicate shares its offset with the descriptor it was made from, which may have
    // been listed before.
    ::rewinddir(directory_.get());
}

std::optional<FolderListing> FolderListing::open(const std::string& path, Links links) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::followed ? 0 : O_NOFOLLOW);
    Descriptor folder(::open(path.c_str(), flags));
    // Destroying an empty Descriptor makes no system call, so the errno of the failed open reaches
    // the caller.
    if (!folder) return std::nullopt;
    return FolderListing(std::move(folder), path);
}

const dirent* FolderListing::next() {
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so clearing it first tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(directory_.get());
        if (entry == nullptr) {
            if (errno != 0) throwErrno(path_);
            return nullptr;
        }
        std::string_view name = entry->d_name;
        // Whole names are compared, so hidden entries such as ".git" are still returned.
        if (name != "." && name != "..") return entry;
    }
}

int FolderListing::descriptor() const {
    return ::dirfd(directory_.get());
}

std::optional<ItemIdentity> identityNoFollow(const std::string& path) {
    std::optional<struct stat> attributes = tryStatNoFollow(path);
    if (!attributes) {
        // Only ENOENT counts as absent here; ENOTDIR, which attributesIfPresent also reads as
        // absent, throws.
        if (errno == ENOENT) return std::nullopt;
        throwErrno(path);
    }
    return ItemIdentity{attributes->st_dev, attributes->st_ino};
}

void checkAccess(const std::string& path, int mode) {
    if (::access(path.c_str(), mode) != 0) throwErrno(path);
}

std::vector<std::string> entryNames(int folder, const std::string& path) {
    // The listing closes the descriptor it is given, so it gets a duplicate and the caller's stays
    // open. The two share one offset, so the caller's position in the folder moves as well.
    Descriptor copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!copy) throwErrno(path);
    FolderListing listing(std::move(copy), path);
    std::vector<std::string> names;
    while (const dirent* entry = listing.next()) names.emplace_back(entry->d_name);
    return names;
}

std::vector<std::string> entryNames(const std::string& path) {
    std::optional<FolderListing> listing = FolderListing::open(path);
    if (!listing) throwErrno(path);
    std::vector<std::string> names;
    while (const dirent* entry = listing->next()) names.emplace_back(entry->d_name);
    return names;
}

std::optional<Descriptor> openRegularFile(const std::string& path, OpenRegular how,
                                          struct stat* attributes) {
    // Without O_NONBLOCK, opening a FIFO for reading would wait until a writer appears.
    int flags = (how.writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC |
                (how.followLink ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throwErrno(path);
    Descriptor file(fd);
    struct stat opened = attributesOf(file, path);
    // Filled in before the type test, so the caller has the attributes even when nullopt is
    // returned.
    if (attributes != nullptr) *attributes = opened;
    if (!S_ISREG(opened.st_mode)) return std::nullopt;
    return file;
}

std::string readFileUpTo(const std::string& path, std::size_t limit, OpenRegular how) {
    std::optional<Descriptor> file = openRegularFile(path, how);
    if (!file) throwError(EINVAL, path);
    std::string text = readUpTo(*file, limit, path);
    // With a limit of 10, a file of 10 bytes passes, while a longer one comes back as 11 bytes and
    // is refused.
    if (text.size() > limit) throwError(EFBIG, path);
    return text;
}

std::string readUpTo(const Descriptor& file, std::size_t limit, const std::string& path) {
    std::string text;
    // The limit must be below the largest size_t, since the sum would otherwise wrap to 0 and the
    // loop would read nothing.
    std::size_t wanted = limit + 1;
    // Sized once for what a regular file holds, rather than grown as it is read.
    struct stat attributes {};
    // The reservation is only a saving: if fstat fails, the loop still reads and text grows as
    // needed. The limit caps it, so a 5000-byte file with a limit of 100 reserves 101 bytes.
    if (::fstat(file.get(), &attributes) == 0 && S_ISREG(attributes.st_mode)) {
        text.reserve(std::min<std::size_t>(attributes.st_size, limit) + 1);
    }
    char buffer[65536];
    while (text.size() < wanted) {
        // Never asks past `wanted`: with a limit of 100000 the first request is 65536 bytes and,
        // after a full read, the next is 34465.
        std::size_t ask = std::min(sizeof buffer, wanted - text.size());
        ssize_t got = ::read(file.get(), buffer, ask);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno(path);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool writeWhole(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Drops only what was accepted, so a write that took 4096 of 10000 bytes goes on with the
        // remaining 5904.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::optional<std::string> realPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free below.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// For "/a/b/f" this resolves "/a/b" and appends "f"; for "/f" the folder is "/". A name without a
// slash is resolved whole and not remembered.
std::optional<std::string> FolderRealPaths::of(const std::string& file) {
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return realPath(file);
    std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    auto known = folders_.find(folder);
    // A failed resolution is stored too, so later files of that folder get nullopt without another
    // attempt, even if the folder has appeared since.
    if (known == folders_.end()) known = folders_.emplace(folder, realPath(folder)).first;
    if (!known->second) return std::nullopt;
    return joinPath(*known->second, file.substr(slash + 1));
}

std::string standardizePath(const std::string& path) {
    // The normal form keeps a trailing slash: "/a/b/../c/" becomes "/a/c/", and the loop below
    // trims it to "/a/c".
    std::filesystem::path cleaned = std::filesystem::absolute(path).lexically_normal();
    std::string text = cleaned.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string joinPath(const std::string& base, const std::string& relative) {
    // An empty base adds no slash, which would turn a relative path into an absolute one.
    if (base.empty() || base.back() == '/') return base + relative;
    return base + "/" + relative;
}

namespace {

// A directory entry of `folder` whose name is canonically equivalent to `name`.
// A folder that cannot be opened has no such entry; one that cannot be read throws.
std::optional<std::string> equivalentEntry(const std::string& folder, const std::string& name) {
    std::optional<FolderListing> listing = FolderListing::open(folder, Links::followed);
    if (!listing) return std::nullopt;
    std::string wanted = nfc(name);
    // The first match in listing order wins if several entries are equivalent.
    while (const dirent* entry = listing->next()) {
        if (nfc(entry->d_name) == wanted) return entry->d_name;
    }
    return std::nullopt;
}

}  // namespace

std::string equivalentPath(const std::string& base, const std::string& relative) {
    std::string exact = joinPath(base, relative);
    // Any failure but ENOENT also returns the exact spelling, so the caller's own open meets that
    // error.
    if (tryStatNoFollow(exact) || errno != ENOENT) return exact;
    std::string current = base;
    std::size_t start = 0;
    // The last piece ends at the size, which puts start one past it and ends the loop: for "a/bc"
    // start goes 0, 2, 5.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string piece = relative.substr(start, end - start);
        std::string candidate = joinPath(current, piece);
        // The folder is listed only when the exact name fails, so an exact match is preferred at
        // each level.
        if (!tryStatNoFollow(candidate)) {
            auto spelled = equivalentEntry(current, piece);
            if (!spelled) return exact;
            candidate = joinPath(current, *spelled);
        }
        // The next piece is looked up under the spelling found here, not the one asked for.
        current = candidate;
        start = end + 1;
    }
    return current;
}

namespace {

// The walk on a folder stack: the entries of a folder are visited as it is listed, right after
// it is entered, and its subfolders are the names queued to be entered in turn.
class Walker final : FolderStack::Steps {
  public:
    // relativeStart_ skips the slash that joins base and name: "/a/b" gives 5, "/" gives 1 and an
    // empty base 0.
    Walker(const std::function<void(const WalkEntry&)>& visit, const std::string& base)
        : visit_(visit),
          stack_(base, {.activity = "walk"}),
          relativeStart_(base.empty() || base.back() == '/' ? base.size() : base.size() + 1) {}

    // The order matters: list() reads the folder that start() made current, and run() leaves a
    // folder that has no names queued.
    void walk(Descriptor baseFolder) {
        stack_.start(std::move(baseFolder));
        stack_.queue(list());
        stack_.run(*this);
    }

  private:
    void take(const std::string& subfolder) override {
        stack_.descend(subfolder);
        stack_.queue(list());
    }

    // Visits the entries of the current folder; its subfolders, in listing order.
    std::vector<std::string> list() {
        Descriptor copy(::fcntl(stack_.current(), F_DUPFD_CLOEXEC, 0));
        if (!copy) throwErrno(stack_.path());
        // The listing keeps its own copy of the path for errors, since the stack's path moves to
        // each entry visited.
        FolderListing listing(std::move(copy), stack_.path());
        std::vector<std::string> subfolders;
        while (const dirent* entry = listing.next()) {
            if (visitEntry(entry->d_name, entry->d_type)) subfolders.emplace_back(entry->d_name);
        }
        return subfolders;
    }

    // Whether the entry visited is a folder.
    bool visitEntry(std::string_view name, unsigned char type) {
        stack_.moveTo(name);
        relative_.assign(stack_.path(), relativeStart_);
        // Some file systems do not report a type with the entry; without asking for it, their
        // folders would never be entered.
        if (type == DT_UNKNOWN) type = typeOf(name);
        // The entry only refers to relative_, which the next visit overwrites, so a callback must
        // copy what it keeps.
        visit_(WalkEntry{stack_.path(), relative_, type == DT_LNK, type == DT_REG, type == DT_DIR});
        return type == DT_DIR;
    }

    unsigned char typeOf(std::string_view name) {
        struct stat attributes {};
        if (::fstatat(stack_.current(), std::string(name).c_str(), &attributes,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            throwErrno(stack_.path());
        }
        if (S_ISLNK(attributes.st_mode)) return DT_LNK;
        if (S_ISREG(attributes.st_mode)) return DT_REG;
        if (S_ISDIR(attributes.st_mode)) return DT_DIR;
        // Sockets, FIFOs and devices end here and reach the callback with all three flags false.
        return DT_UNKNOWN;
    }

    const std::function<void(const WalkEntry&)>& visit_;
    FolderStack stack_;
    std::size_t relativeStart_;  // where the path relative to the base begins
    std::string relative_;
};

}  // namespace

bool walkTree(const std::string& base, const std::function<void(const WalkEntry&)>& visit) {
    // A link at the base itself is followed, unlike links met below it.
    Descriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return false;
    // An exception thrown by the callback passes through here and ends the walk, closing the open
    // descriptors as it unwinds.
    Walker(visit, base).walk(std::move(folder));
    return true;
}

}  // namespace platform
