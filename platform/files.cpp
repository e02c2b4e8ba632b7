#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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

void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

struct stat statNoFollow(const std::string& path) {
    struct stat attributes{};
    if (::lstat(path.c_str(), &attributes) != 0) throwErrno(path);
    return attributes;
}

namespace {

// lstat; nullopt (errno kept) when the attributes cannot be read.
std::optional<struct stat> tryStatNoFollow(const std::string& path) {
    struct stat attributes{};
    if (::lstat(path.c_str(), &attributes) != 0) return std::nullopt;
    return attributes;
}

}  // namespace

Descriptor openForReading(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throwErrno(path);
    return Descriptor(fd);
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
std::optional<std::string> equivalentEntry(const std::string& folder, const std::string& name) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return std::nullopt;
    std::string wanted = nfc(name);
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(directory)) {
        if (nfc(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(directory);
    return found;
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

struct Walker {
    const std::function<void(const WalkEntry&)>& visit;
    std::string path;
    std::string relative;

    void walkFolder(int folderFd) {
        DIR* directory = ::fdopendir(folderFd);
        if (directory == nullptr) {
            ::close(folderFd);
            return;
        }
        std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, &::closedir);
        while (dirent* entry = ::readdir(directory)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            visitEntry(::dirfd(directory), name, entry->d_type);
        }
    }

    void visitEntry(int folderFd, const std::string& name, unsigned char type) {
        std::size_t pathLength = path.size(), relativeLength = relative.size();
        path = joinPath(path, name);
        relative = relative.empty() ? name : relative + "/" + name;
        if (type == DT_UNKNOWN) type = typeOf(folderFd, name);
        visit(WalkEntry{path, relative, type == DT_LNK, type == DT_REG, type == DT_DIR});
        if (type == DT_DIR) {
            int child = ::openat(folderFd, name.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) walkFolder(child);
        }
        path.resize(pathLength);
        relative.resize(relativeLength);
    }

    unsigned char typeOf(int folderFd, const std::string& name) {
        struct stat attributes{};
        if (::fstatat(folderFd, name.c_str(), &attributes, AT_SYMLINK_NOFOLLOW) != 0) {
            throwErrno(path);
        }
        if (S_ISLNK(attributes.st_mode)) return DT_LNK;
        if (S_ISREG(attributes.st_mode)) return DT_REG;
        if (S_ISDIR(attributes.st_mode)) return DT_DIR;
        return DT_UNKNOWN;
    }
};

}  // namespace

bool walkTree(const std::string& base, const std::function<void(const WalkEntry&)>& visit) {
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    Walker walker{visit, base, ""};
    walker.walkFolder(fd);
    return true;
}

}  // namespace platform
