#include "platform/ordered_hashing.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/monotonic_clock.h"

namespace platform {
namespace {

// One file between its opening and its check.
struct Slot {
    Descriptor file;
    StreamDigest read;
    std::exception_ptr failure;
    bool hashed = false;
};

// Threads that hash the files added to a ring of slots, oldest first, with the calling
// thread as one more worker while it waits for a result. File `index` lives in slot
// `index % window`, which the caller frees by taking its result before adding the file that
// reuses it.
class HashPool {
  public:
    explicit HashPool(std::size_t window) : slots_(window) {}

    ~HashPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    std::size_t window() const { return slots_.size(); }

    // Starts `threads` threads; those the system refuses are done without, as fewer workers
    // decide the same.
    void start(std::size_t threads) {
        try {
            while (threads_.size() < threads) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
    }

    void add(std::size_t index, Descriptor file) {
        {
            std::lock_guard lock(mutex_);
            slots_[index % slots_.size()].file = std::move(file);
            ++added_;
        }
        queued_.notify_one();
    }

    // Whether a file added waits for a thread to hash it.
    bool waiting() {
        std::lock_guard lock(mutex_);
        return started_ < added_;
    }

    // While file `index` is not hashed, hashes the oldest file no thread has started, if
    // there is one; whether it did.
    bool hashOneWhileWaiting(std::size_t index) {
        std::unique_lock lock(mutex_);
        if (slots_[index % slots_.size()].hashed || started_ == added_) return false;
        hashNext(lock);
        return true;
    }

    // The result of file `index` once it is hashed, which frees its slot; rethrows what
    // hashing it threw.
    StreamDigest take(std::size_t index) {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[index % slots_.size()];
        hashed_.wait(lock, [&] { return slot.hashed; });
        slot.hashed = false;
        if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
        return slot.read;
    }

  private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            queued_.wait(lock, [this] { return stopping_ || started_ < added_; });
            if (stopping_) return;
            hashNext(lock);
        }
    }

    // Hashes the oldest file no thread has started, with the lock released meanwhile.
    void hashNext(std::unique_lock<std::mutex>& lock) {
        Slot& slot = slots_[started_++ % slots_.size()];
        Descriptor file = std::move(slot.file);
        lock.unlock();
        StreamDigest read;
        std::exception_ptr failure;
        try {
            read = sha256OfDescriptor(file.get());
        } catch (...) {
            failure = std::current_exception();
        }
        file = Descriptor();
        lock.lock();
        slot.read = read;
        slot.failure = failure;
        slot.hashed = true;
        hashed_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable queued_;  // a file was added, or the pool is stopping
    std::condition_variable hashed_;  // a file was hashed
    std::vector<Slot> slots_;
    std::size_t added_ = 0;    // files added so far
    std::size_t started_ = 0;  // files a thread has taken so far
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

void hashOneByOne(const FilesToHash& files) {
    for (std::size_t index = 0; index < files.count; ++index) {
        Descriptor file = files.open(index);
        files.check(index, sha256OfDescriptor(file.get()));
    }
}

// Checks the files in order, opening them ahead as far as the window allows. A file that
// cannot be opened ends the opening; its failure is thrown in its turn, once every file
// before it has been checked. While the file next in turn is not hashed, this thread hashes
// others, one at a time, opening more after each, so that the other workers rarely run out
// of files and wait to be woken. The other workers are started once this thread has been at
// it for kHashingAloneNanoseconds, if any file is still to be opened or hashed by then.
class OrderedRun {
  public:
    OrderedRun(HashPool& pool, const FilesToHash& files) : pool_(pool), files_(files) {}

    void run(std::size_t threads) {
        std::int64_t due = uptimeNanoseconds() + kHashingAloneNanoseconds;
        bool started = false;
        for (std::size_t checked = 0; checked < files_.count; ++checked) {
            do {
                openAhead(checked);
                if (!started && uptimeNanoseconds() >= due && workLeft()) {
                    pool_.start(threads);
                    started = true;
                }
            } while (checked < opened_ && pool_.hashOneWhileWaiting(checked));
            if (checked == opened_) std::rethrow_exception(openFailure_);
            files_.check(checked, pool_.take(checked));
        }
    }

  private:
    bool workLeft() { return opened_ < files_.count || pool_.waiting(); }

    void openAhead(std::size_t checked) {
        while (!openFailure_ && opened_ < files_.count && opened_ - checked < pool_.window()) {
            try {
                pool_.add(opened_, files_.open(opened_));
                ++opened_;
            } catch (...) {
                openFailure_ = std::current_exception();
            }
        }
    }

    HashPool& pool_;
    const FilesToHash& files_;
    std::size_t opened_ = 0;
    std::exception_ptr openFailure_;
};

}  // namespace

unsigned hashWorkers() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return std::clamp(static_cast<unsigned>(CPU_COUNT(&allowed)), 1u, kMostHashWorkers);
}

void hashInOrder(const FilesToHash& files, unsigned workers) {
    std::size_t used = std::min<std::size_t>(workers, files.count);
    if (used <= 1) {
        hashOneByOne(files);
        return;
    }
    // The calling thread is the last worker.
    HashPool pool(used * kFilesAheadPerWorker);
    OrderedRun(pool, files).run(used - 1);
}

}  // namespace platform
