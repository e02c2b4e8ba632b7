// SHA-256 of the regular files under a folder, read on every core from the moment the folder
// is named, while the caller is still proving which files it wants and what they must hold.
// Reading is safe before anything is trusted; deciding is left to the caller, which asks for
// each file's digest in its own order and reads a file itself whenever none is at hand.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sha256.h"

namespace platform {

// Until the caller names the files it wants, files larger than this are left unread, so that
// a large file nobody asks for costs nothing.
constexpr std::int64_t kMostBytesReadUnasked = 64 << 20;

class FolderDigests {
  public:
    // Walks `root` (never through a link) on a thread of its own, which then hashes, with
    // workers - 2 more threads, the regular files it found, in the walk's order: at most
    // `mostFiles` of them. The calling thread is the last worker, hashing while it waits in
    // digestOf. With one worker nothing is started and no digest is ever at hand.
    FolderDigests(const std::string& root, unsigned workers, std::size_t mostFiles);
    // Stops the threads, each after the file in hand.
    ~FolderDigests();
    FolderDigests(const FolderDigests&) = delete;
    FolderDigests& operator=(const FolderDigests&) = delete;

    // From now on only the files at these paths, relative to the root, are read.
    void narrowTo(std::unordered_set<std::string> wanted);

    // The digest and size of the file at `relative` (as the walk spelled it), waiting until it
    // is read. nullopt when the walk found no regular file there, or the file was not read
    // (beyond `mostFiles`, not wanted, or opening or reading it failed): the caller reads it
    // itself then, and meets any failure in its own words.
    std::optional<StreamDigest> digestOf(const std::string& relative);

  private:
    enum class State { kFound, kReading, kRead, kUnread };
    struct File {
        std::string relative;
        State state = State::kFound;
        StreamDigest read;
    };

    void walk();
    void hashFiles();
    // Reads the next file a worker may read, or waits for a change.
    void helpOrWait(std::unique_lock<std::mutex>& lock);
    // The next file a worker may read, marked as being read; nullopt when there is none yet.
    std::optional<std::size_t> takeNext();
    bool wanted(std::size_t index) const;
    // Reads file `index`, marked as being read, with the lock released meanwhile, and wakes
    // the waiters. Unless `asked`, a file too large to read before narrowTo is put back.
    void read(std::size_t index, std::unique_lock<std::mutex>& lock, bool asked);

    const std::string root_;
    const std::size_t mostFiles_;
    std::mutex mutex_;
    std::condition_variable changed_;  // a file found or read, the walk ended, or stopping
    std::deque<File> files_;           // in walk order; a deque, so that names stay in place
    std::unordered_map<std::string_view, std::size_t> indexOf_;  // by files_[i].relative
    std::size_t next_ = 0;               // files before it are taken, or not to be read
    std::vector<std::size_t> deferred_;  // files too large to read before narrowTo
    std::optional<std::unordered_set<std::string>> wanted_;
    bool walked_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace platform
