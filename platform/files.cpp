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

#include "platform/system_errors.h"
#include "platform/unicode.h"

namespace platform {

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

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
    if (!folder) return std::nullopt;
    return FolderListing(std::move(folder), path);
}

const dirent* FolderListing::next() {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory_.get());
        if (entry == nullptr) {
            if (errno != 0) throwErrno(path_);
            return nullptr;
        }
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") return entry;
    }
}

int FolderListing::descriptor() const {
    return ::dirfd(directory_.get());
}

std::optional<ItemIdentity> identityNoFollow(const std::string& path) {
    std::optional<struct stat> attributes = tryStatNoFollow(path);
    if (!attributes) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno(path);
    }
    return ItemIdentity{attributes->st_dev, attributes->st_ino};
}

std::vector<std::string> entryNames(int folder, const std::string& path) {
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

std::optional<Descriptor> openRegularFile(const std::string& path, OpenRegular how) {
    int flags = (how.writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC |
                (how.followLink ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throwErrno(path);
    Descriptor file(fd);
    if (!S_ISREG(attributesOf(file, path).st_mode)) return std::nullopt;
    return file;
}

std::string readFileUpTo(const std::string& path, std::size_t limit, bool followLink) {
    int flags = O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    Descriptor file(::open(path.c_str(), flags));
    if (!file) throwErrno(path);
    return readUpTo(file, limit, path);
}

std::string readUpTo(const Descriptor& file, std::size_t limit, const std::string& path) {
    std::string text;
    std::size_t wanted = limit + 1;
    char buffer[65536];
    while (text.size() < wanted) {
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

std::optional<std::string> realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::optional<std::string> FolderRealPaths::of(const std::string& file) {
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return realPath(file);
    std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    auto known = folders_.find(folder);
    if (known == folders_.end()) known = folders_.emplace(folder, realPath(folder)).first;
    if (!known->second) return std::nullopt;
    return joinPath(*known->second, file.substr(slash + 1));
}

std::string standardizePath(const std::string& path) {
    std::filesystem::path cleaned = std::filesystem::absolute(path).lexically_normal();
    std::string text = cleaned.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string joinPath(const std::string& base, const std::string& relative) {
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
    while (const dirent* entry = listing->next()) {
        if (nfc(entry->d_name) == wanted) return entry->d_name;
    }
    return std::nullopt;
}

}  // namespace

std::string equivalentPath(const std::string& base, const std::string& relative) {
    std::string exact = joinPath(base, relative);
    if (tryStatNoFollow(exact) || errno != ENOENT) return exact;
    std::string current = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string piece = relative.substr(start, end - start);
        std::string candidate = joinPath(current, piece);
        if (!tryStatNoFollow(candidate)) {
            auto spelled = equivalentEntry(current, piece);
            if (!spelled) return exact;
            candidate = joinPath(current, *spelled);
        }
        current = candidate;
        start = end + 1;
    }
    return current;
}

namespace {

int openFolderAt(int parent, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Depth-first walk with an explicit stack. Only the current folder is held open: a subfolder
// is entered by openat without following links, and the walk climbs back through "..", whose
// identity is checked against the folder it left, so that a folder moved meanwhile cannot
// lead the walk elsewhere.
class Walker {
  public:
    Walker(const std::function<void(const WalkEntry&)>& visit, std::string base)
        : visit_(visit), path_(std::move(base)) {}

    void walk(Descriptor baseFolder) {
        current_ = std::move(baseFolder);
        enter();
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            if (top.subfolders.empty()) {
                frames_.pop_back();
                if (!frames_.empty()) climb();
                continue;
            }
            std::string name = std::move(top.subfolders.back());
            top.subfolders.pop_back();
            descend(name);
        }
    }

  private:
    struct Frame {
        dev_t device;
        ino_t inode;
        std::size_t pathLength;
        std::size_t relativeLength;
        std::vector<std::string> subfolders;  // listed, not yet entered; last one first
    };

    // Pushes the frame of the current folder and visits its entries.
    void enter() {
        struct stat attributes = attributesOf(current_, path_);
        frames_.push_back(
            {attributes.st_dev, attributes.st_ino, path_.size(), relative_.size(), {}});
        list();
        std::reverse(frames_.back().subfolders.begin(), frames_.back().subfolders.end());
    }

    void list() {
        Descriptor copy(::fcntl(current_.get(), F_DUPFD_CLOEXEC, 0));
        if (!copy) throwErrno(path_);
        FolderListing listing(std::move(copy), path_);
        while (const dirent* entry = listing.next()) visitEntry(entry->d_name, entry->d_type);
    }

    void visitEntry(std::string_view name, unsigned char type) {
        const Frame& folder = frames_.back();
        moveTo(folder, name);
        if (type == DT_UNKNOWN) type = typeOf(name);
        visit_(WalkEntry{path_, relative_, type == DT_LNK, type == DT_REG, type == DT_DIR});
        if (type == DT_DIR) frames_.back().subfolders.emplace_back(name);
    }

    // Sets the current path to `name` inside the folder of `frame`.
    void moveTo(const Frame& frame, std::string_view name) {
        path_.resize(frame.pathLength);
        relative_.resize(frame.relativeLength);
        if (path_.empty() || path_.back() != '/') path_ += '/';
        path_ += name;
        if (!relative_.empty()) relative_ += '/';
        relative_ += name;
    }

    unsigned char typeOf(std::string_view name) {
        struct stat attributes {};
        if (::fstatat(current_.get(), std::string(name).c_str(), &attributes,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            throwErrno(path_);
        }
        if (S_ISLNK(attributes.st_mode)) return DT_LNK;
        if (S_ISREG(attributes.st_mode)) return DT_REG;
        if (S_ISDIR(attributes.st_mode)) return DT_DIR;
        return DT_UNKNOWN;
    }

    void descend(const std::string& name) {
        moveTo(frames_.back(), name);
        Descriptor child(openFolderAt(current_.get(), name.c_str(), O_NOFOLLOW));
        if (!child) throwErrno(path_);
        current_ = std::move(child);
        enter();
    }

    void climb() {
        const Frame& parent = frames_.back();
        path_.resize(parent.pathLength);
        relative_.resize(parent.relativeLength);
        Descriptor folder(openFolderAt(current_.get(), "..", 0));
        if (!folder) throwErrno(path_);
        struct stat attributes = attributesOf(folder, path_);
        if (attributes.st_dev != parent.device || attributes.st_ino != parent.inode) {
            throwError(ESTALE, path_ + ": folder moved during the walk");
        }
        current_ = std::move(folder);
    }

    const std::function<void(const WalkEntry&)>& visit_;
    std::string path_;
    std::string relative_;
    Descriptor current_;
    std::vector<Frame> frames_;
};

}  // namespace

bool walkTree(const std::string& base, const std::function<void(const WalkEntry&)>& visit) {
    Descriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return false;
    Walker(visit, base).walk(std::move(folder));
    return true;
}

}  // namespace platform
