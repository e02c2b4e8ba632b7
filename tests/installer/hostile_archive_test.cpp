// Archives made to write outside the staging folder, pinned as the payload: unpacking them
// fails, nothing appears outside, and the install ends with the checking-failed message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "install_fixture.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "support/zip_fixture.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kFile = S_IFREG | 0644;
constexpr mode_t kLink = S_IFLNK | 0777;

void writeZip(const std::string& path, const std::vector<zipfixture::Member>& members) {
    testsupport::writeFile(path, zipfixture::zipOf(members));
}

// Breaks the signature of the first central directory header, found through the end record.
void damageCentralDirectory(const std::string& path) {
    std::string bytes = testsupport::readFile(path);
    std::size_t end = bytes.rfind("PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    std::uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + end + 16, 4);  // little-endian, as on this machine
    ASSERT_EQ(bytes.compare(offset, 4, "PK\x01\x02"), 0);
    bytes[offset + 2] = 'X';
    testsupport::writeFile(path, bytes);
}

struct Hostile {
    const char* name;
    std::function<void(const Sandbox&, const std::string& payload)> make;
};

TEST(HostileArchive, NothingIsWrittenOutsideTheStagingFolder) {
    const Hostile cases[] = {
        {"a ../ entry",
         [](const Sandbox&, const std::string& zip) {
             writeZip(zip, {{"extension/index.html", kFile, "x"}, {"../escaped", kFile, "x"}});
         }},
        {"an absolute path",
         [](const Sandbox& s, const std::string& zip) {
             writeZip(zip, {{s.outside() + "/absolute", kFile, "x"}});
         }},
        {"a link, then a file written through it",
         [](const Sandbox& s, const std::string& zip) {
             writeZip(zip, {{"link", kLink, s.outside() + "/through"}, {"link", kFile, "x"}});
         }},
        {"a link to a folder outside, then files under it",
         [](const Sandbox& s, const std::string& zip) {
             writeZip(zip, {{"extension", kLink, s.outside()},
                            {"extension/native/velmora-helper", kFile, "x"},
                            {"extension/sub/file", kFile, "x"}});
         }},
        {"a damaged central directory",
         [](const Sandbox&, const std::string& zip) { damageCentralDirectory(zip); }},
    };
    UpgradeReleases upgrade;
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);  // its packed release replaced by the hostile archive
        c.make(sandbox, sandbox.resources() + "/payload.zip");
        EXPECT_THAT(expectRefused(sandbox), testing::StartsWith(installer::messages::kCheckFailed));
        EXPECT_TRUE(fs::is_empty(sandbox.outside()));
        EXPECT_TRUE(sandbox.lockIsFree());
    }
}

}  // namespace
}  // namespace installtest
