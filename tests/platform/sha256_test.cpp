// Streamed digests of a regular file read every byte it holds when read, whatever size it had
// when it was opened: the size only spares the last, empty read.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/sha256.h"
#include "support/support.h"

namespace {

TEST(Sha256OfRegularFile, ReadsTheWholeFileWhateverItsSizeWhenOpened) {
    constexpr auto kChunk = static_cast<std::int64_t>(platform::kHashChunkBytes);
    struct Case {
        std::int64_t bytes;
        std::int64_t sizeWhenOpened;
    };
    const Case cases[] = {
        {0, 0},
        {5000, 5000},
        {kChunk, kChunk},
        {kChunk + 1, kChunk + 1},
        {3 * kChunk - 7, 3 * kChunk - 7},
        // Grew or shrank since it was opened.
        {5000, 4000},
        {kChunk + 10, kChunk},
        {5000, 9000},
        {0, 100},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        std::string content(static_cast<std::size_t>(c.bytes), '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
        testsupport::writeFile(dir / "f", content);
        int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        platform::StreamDigest read = platform::sha256OfRegularFile(fd, c.sizeWhenOpened);
        ::close(fd);
        EXPECT_EQ(read.size, c.bytes) << c.bytes << " " << c.sizeWhenOpened;
        EXPECT_EQ(read.digest, platform::sha256(content)) << c.bytes << " " << c.sizeWhenOpened;
    }
}

}  // namespace
