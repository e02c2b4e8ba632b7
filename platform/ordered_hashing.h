// SHA-256 of the files of a list on several threads, each result handed back in list order,
// so that a check over the list decides exactly as one pass through it in order would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/files.h"
#include "platform/sha256.h"

namespace platform {

// The most threads that hash, however many CPUs there are: each holds a 1 MiB read buffer
// and up to kFilesAheadPerWorker open files.
constexpr unsigned kMostHashWorkers = 8;

// The threads to hash on: the CPUs this process may run on (sched_getaffinity), at most
// kMostHashWorkers; 1 when only one is allowed or the set cannot be read.
unsigned hashWorkers();

// A list of files, opened and checked by the caller on the calling thread, each in list order.
struct FilesToHash {
    std::size_t count = 0;
    std::function<Descriptor(std::size_t index)> open;
    std::function<void(std::size_t index, const StreamDigest& read)> check;
};

// Does what `for each index: check(index, sha256OfDescriptor(open(index)))` does and throws
// what that loop would throw first, with the reading and hashing spread over `workers`
// threads: the calling thread, which hashes whenever it waits for a result, and workers - 1
// started for the call once it has lasted kHashingAloneNanoseconds with files left to hash
// (none with one worker or one file, nor for a list hashed sooner, as a small request's:
// starting threads and waking them would cost it more than they save). Opening runs ahead of
// checking by at most kFilesAheadPerWorker files per worker, each holding its descriptor until it
// is hashed; nothing else grows with the list. Once anything throws, each thread finishes the file
// in hand and stops, and files opened ahead are closed unread.
constexpr std::size_t kFilesAheadPerWorker = 4;
constexpr std::int64_t kHashingAloneNanoseconds = 1'000'000;
void hashInOrder(const FilesToHash& files, unsigned workers);

}  // namespace platform
