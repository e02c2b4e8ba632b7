#include "platform/folder_digests.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/files.h"

namespace platform {
namespace {

// Ends the walk early: the reader stops, or has found as many files as it may read.
struct WalkEnded {};

}  // namespace

FolderDigests::FolderDigests(const std::string& root, unsigned workers, std::size_t mostFiles)
    : root_(root), mostFiles_(mostFiles) {
    if (workers > 1) {
        // Threads the system refuses are done without; without the walker, nothing is read.
        try {
            threads_.emplace_back([this] {
                walk();
                hashFiles();
            });
            while (threads_.size() < workers - 1) threads_.emplace_back([this] { hashFiles(); });
        } catch (const std::system_error&) {
        }
    }
    if (threads_.empty()) walked_ = true;
}

FolderDigests::~FolderDigests() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void FolderDigests::narrowTo(std::unordered_set<std::string> wanted) {
    {
        std::lock_guard lock(mutex_);
        wanted_ = std::move(wanted);
    }
    changed_.notify_all();
}

std::optional<StreamDigest> FolderDigests::digestOf(const std::string& relative) {
    std::unique_lock lock(mutex_);
    while (!walked_ && !indexOf_.contains(relative)) helpOrWait(lock);
    auto found = indexOf_.find(relative);
    if (found == indexOf_.end()) return std::nullopt;
    File& file = files_[found->second];
    for (;;) {
        switch (file.state) {
            case State::kRead:
                return file.read;
            case State::kUnread:
                return std::nullopt;
            case State::kFound:
                file.state = State::kReading;
                read(found->second, lock, true);
                break;
            case State::kReading:
                helpOrWait(lock);
                break;
        }
    }
}

// Lists the regular files under the root, at most mostFiles_ of them. Whatever ends the walk
// early (a folder that cannot be read, say) leaves the files not found to the caller, whose own
// walk meets the failure in its turn.
void FolderDigests::walk() {
    try {
        walkTree(root_, [this](const WalkEntry& entry) {
            if (!entry.regular) return;
            std::lock_guard lock(mutex_);
            if (stopping_ || files_.size() == mostFiles_) throw WalkEnded();
            const File& file = files_.emplace_back(File{entry.relative, State::kFound, {}});
            indexOf_.emplace(file.relative, files_.size() - 1);
            changed_.notify_all();
        });
    } catch (...) {
    }
    std::lock_guard lock(mutex_);
    walked_ = true;
    changed_.notify_all();
}

void FolderDigests::hashFiles() {
    std::unique_lock lock(mutex_);
    while (!stopping_) helpOrWait(lock);
}

void FolderDigests::helpOrWait(std::unique_lock<std::mutex>& lock) {
    if (std::optional<std::size_t> index = takeNext()) {
        read(*index, lock, false);
    } else {
        changed_.wait(lock);
    }
}

std::optional<std::size_t> FolderDigests::takeNext() {
    if (wanted_) {
        while (!deferred_.empty()) {
            std::size_t index = deferred_.back();
            deferred_.pop_back();
            if (files_[index].state != State::kFound) continue;
            if (wanted(index)) {
                files_[index].state = State::kReading;
                return index;
            }
            files_[index].state = State::kUnread;
        }
    }
    while (next_ < files_.size()) {
        std::size_t index = next_++;
        File& file = files_[index];
        if (file.state != State::kFound) continue;
        if (wanted_ && !wanted(index)) {
            file.state = State::kUnread;
            continue;
        }
        file.state = State::kReading;
        return index;
    }
    return std::nullopt;
}

bool FolderDigests::wanted(std::size_t index) const {
    return wanted_->contains(files_[index].relative);
}

// A file too large to read before the caller names what it wants is put back, unless the
// caller asked for it.
void FolderDigests::read(std::size_t index, std::unique_lock<std::mutex>& lock, bool asked) {
    File& file = files_[index];
    bool mayDefer = !asked && !wanted_;
    lock.unlock();
    std::optional<StreamDigest> result;
    bool deferred = false;
    try {
        struct stat attributes {};
        std::optional<Descriptor> opened =
            openRegularFile(joinPath(root_, file.relative), {}, &attributes);
        if (opened && mayDefer && attributes.st_size > kMostBytesReadUnasked) {
            deferred = true;
        } else if (opened) {
            result = sha256OfRegularFile(opened->get(), attributes.st_size);
        }
    } catch (const std::exception&) {
        // Left to the caller, which meets the failure in its own words.
    }
    lock.lock();
    if (deferred) {
        file.state = State::kFound;
        deferred_.push_back(index);
    } else if (result) {
        file.read = *result;
        file.state = State::kRead;
    } else {
        file.state = State::kUnread;
    }
    changed_.notify_all();
}

}  // namespace platform
