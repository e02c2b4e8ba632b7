// Reading a folder's files before the caller asks: every digest handed out is the file's own,
// whatever the order of the questions and the number of workers; what was not read (not a
// regular file, beyond the cap, too large before the caller named its files) is said to be
// missing, and the caller reads it itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_digests.h"
#include "platform/sha256.h"
#include "support/support.h"

namespace folderdigeststest {
namespace {

constexpr int kFiles = 60;

std::string pathOf(int index) {
    return "d" + std::to_string(index % 7) + "/f" + std::to_string(index);
}

std::string contentOf(int index) {
    return std::string(index * 997, static_cast<char>('a' + index % 26));
}

class Folder : public testing::Test {
  protected:
    void SetUp() override {
        for (int index = 0; index < kFiles; ++index) {
            testsupport::writeFile(dir_ / pathOf(index), contentOf(index));
        }
        std::filesystem::create_symlink(dir_ / pathOf(0), dir_ / "link");
    }

    // Asks for every file, last found first, checks each digest handed out and returns the
    // files that got one.
    static std::vector<int> handedOut(platform::FolderDigests& digests) {
        std::vector<int> handed;
        for (int index = kFiles - 1; index >= 0; --index) {
            std::optional<platform::StreamDigest> read = digests.digestOf(pathOf(index));
            if (!read) continue;
            handed.push_back(index);
            EXPECT_EQ(read->digest, platform::sha256(contentOf(index))) << index;
            EXPECT_EQ(read->size, std::int64_t(contentOf(index).size())) << index;
        }
        return handed;
    }

    testsupport::TempDir dir_;
};

TEST_F(Folder, HandsOutEachFilesOwnDigest) {
    struct Case {
        unsigned workers;
        std::size_t mostFiles;
        std::size_t handed;  // digests handed out
    };
    const std::vector<Case> cases = {
        {2, 1000, kFiles}, {4, 1000, kFiles}, {2, 10, 10}, {1, 1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, at most " << c.mostFiles);
        platform::FolderDigests digests(dir_.path(), c.workers, c.mostFiles);
        EXPECT_EQ(handedOut(digests).size(), c.handed);
        for (const char* absent : {"link", "d1", "missing", "d1/missing"}) {
            EXPECT_FALSE(digests.digestOf(absent)) << absent;
        }
    }
}

// Once the caller names the files it wants, those are read; others may be left unread.
TEST_F(Folder, ReadsTheFilesNamed) {
    platform::FolderDigests digests(dir_.path(), 2, 1000);
    digests.narrowTo({pathOf(3), pathOf(kFiles - 1)});
    std::vector<int> handed = handedOut(digests);
    for (int wanted : {3, kFiles - 1}) EXPECT_NE(std::ranges::find(handed, wanted), handed.end());
}

// A file larger than may be read unasked waits for its question, and is then read whole.
TEST_F(Folder, ReadsALargeFileWhenAskedForIt) {
    std::string large = dir_ / "large";
    testsupport::writeFile(large, "");
    ASSERT_EQ(::truncate(large.c_str(), platform::kMostBytesReadUnasked + 1), 0);
    platform::FolderDigests digests(dir_.path(), 2, 1000);
    EXPECT_EQ(handedOut(digests).size(), std::size_t(kFiles));
    std::optional<platform::StreamDigest> read = digests.digestOf("large");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size, platform::kMostBytesReadUnasked + 1);
    EXPECT_EQ(read->digest,
              platform::sha256(std::string(platform::kMostBytesReadUnasked + 1, '\0')));
}

}  // namespace
}  // namespace folderdigeststest
