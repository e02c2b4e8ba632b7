// The installer payload: a zip of the extension and its envelope that unpacks to the same
// tree, byte for byte, and whose bytes depend only on the release's names, contents and
// permissions (packed here without the proof of `payload`, so that any folder will do; the
// proof is in release_tool_test.cpp). The archive of a folder (the installer bundle) is written the
// same way under the folder's own name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>

#include "support/support.h"
#include "support/zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::TempDir;

constexpr std::time_t kEntryTime = 315532800;  // 1980-01-01 00:00:00 UTC

Outcome payload(const std::string& root, const std::string& envelope, const std::string& out,
                const std::map<std::string, std::string>& env = {}) {
    return testsupport::run(
        {{VELMORA_PACK_PAYLOAD, "--root", root, "--envelope", envelope, "--out", out}, "", env});
}

Outcome ditto(const std::string& archive, const std::string& destination) {
    return testsupport::run({{VELMORA_DITTO, "-x", "-k", archive, destination}});
}

struct Node {
    std::string path;
    std::string content;  // empty for a folder
    mode_t mode;
};

// A small release: nested folders, an empty folder, an empty file, a non-ASCII name, a file
// larger than one read chunk and the helper executable.
std::vector<Node> releaseNodes() {
    std::string large;
    // 64-bit: the products pass the largest int before the text reaches 3 MiB.
    for (std::int64_t i = 0; large.size() < (3u << 20); ++i) {
        large += std::to_string(i * 7919) + ",";
    }
    return {{"index.html", "<html></html>\n", 0100644},
            {"js", "", 040755},
            {"js/main.js", "console.log(1);\n", 0100644},
            {"js/vendor", "", 040700},
            {"js/vendor/big.js", large, 0100640},
            {"native", "", 040755},
            {"native/velmora-helper",
             "\x7f"
             "ELF helper",
             0100755},
            {"css", "", 040755},
            {"css/empty", "", 040755},
            {"zero", "", 0100644},
            {"\xc3\xa9t\xc3\xa9.txt", "summer", 0100600}};
}

void makeTree(const std::string& root, const std::vector<Node>& nodes) {
    fs::create_directories(root);
    for (const Node& node : nodes) {
        std::string path = root + "/" + node.path;
        if (S_ISDIR(node.mode)) {
            fs::create_directories(path);
        } else {
            testsupport::writeFile(path, node.content);
        }
    }
    // Permissions last, so that a restrictive folder does not stop its own filling.
    for (const Node& node : nodes) {
        fs::permissions(root + "/" + node.path, fs::perms(node.mode & 07777));
    }
}

// Every entry under `root`: its type and permission bits, and a file's bytes.
std::map<std::string, std::string> describeTree(const std::string& root) {
    std::map<std::string, std::string> described;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat attributes {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &attributes), 0);
        std::string text = std::to_string(attributes.st_mode & (S_IFMT | 07777));
        if (S_ISREG(attributes.st_mode)) text += ":" + testsupport::readFile(entry.path());
        described[fs::relative(entry.path(), root)] = text;
    }
    return described;
}

// Gives every entry under `root` times of its own and another owner.
void restamp(const std::string& root) {
    long step = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        timespec times[2] = {{1700000000 + 3601 * ++step, 500}, {1200000000 + 7 * step, 999}};
        ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
}

TEST(Payload, UnpacksToTheSameTreeWithTheHelperStillExecutable) {
    TempDir dir;
    makeTree(dir / "VelmoraPanel", releaseNodes());
    testsupport::writeFile(dir / "envelope.json", "{\"signed\":\"bytes\"}\n");

    Outcome made = payload(dir / "VelmoraPanel", dir / "envelope.json", dir / "payload.zip");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(made.err, "");

    std::vector<std::string> names;
    for (const auto& listed : zipfixture::listZip(dir / "payload.zip")) {
        names.push_back(listed.name);
        EXPECT_EQ(listed.mtime, kEntryTime) << listed.name;
        EXPECT_EQ(listed.uid, 0) << listed.name;
        EXPECT_EQ(listed.gid, 0) << listed.name;
    }
    EXPECT_EQ(
        names,
        (std::vector<std::string>{
            "VelmoraPanel.release.json", "extension/", "extension/css/", "extension/css/empty/",
            "extension/index.html", "extension/js/", "extension/js/main.js", "extension/js/vendor/",
            "extension/js/vendor/big.js", "extension/native/", "extension/native/velmora-helper",
            "extension/zero", "extension/\xc3\xa9t\xc3\xa9.txt"}));

    fs::create_directories(dir / "unpacked");
    Outcome unpacked = ditto(dir / "payload.zip", dir / "unpacked");
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(testsupport::readFile(dir / "unpacked/VelmoraPanel.release.json"),
              "{\"signed\":\"bytes\"}\n");
    EXPECT_EQ(describeTree(dir / "unpacked/extension"), describeTree(dir / "VelmoraPanel"));
    EXPECT_EQ(::access((dir / "unpacked/extension/native/velmora-helper").c_str(), X_OK), 0);
}

TEST(Payload, SameBytesWhateverTimesOwnersOrderAndTimeZone) {
    TempDir dir;
    std::vector<Node> nodes = releaseNodes();
    makeTree(dir / "first", nodes);
    std::reverse(nodes.begin(), nodes.end());
    makeTree(dir / "second", nodes);
    testsupport::writeFile(dir / "first.json", "{}");
    testsupport::writeFile(dir / "second.json", "{}");
    // The second copy: other times and another owner for every entry.
    ASSERT_NO_FATAL_FAILURE(restamp(dir / "second"));
    ASSERT_EQ(::lchown((dir / "second.json").c_str(), 65534, 65534), 0);

    ASSERT_EQ(payload(dir / "first", dir / "first.json", dir / "first.zip",
                      {{"TZ", "UTC0"}, {"LC_ALL", "C.UTF-8"}})
                  .status,
              0);
    // Fourteen hours east of UTC: the local date of the fixed time is another one there.
    ASSERT_EQ(payload(dir / "second", dir / "second.json", dir / "second.zip",
                      {{"TZ", "EAST-14"}, {"LC_ALL", "C"}})
                  .status,
              0);
    EXPECT_EQ(testsupport::readFile(dir / "first.zip"), testsupport::readFile(dir / "second.zip"));
}

TEST(Payload, StreamsLargeFilesInBoundedMemory) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "no data limit fits AddressSanitizer";
    TempDir dir;
    testsupport::writeFile(dir / "root/large.bin", "");
    fs::resize_file(dir / "root/large.bin", 100u << 20);
    testsupport::writeFile(dir / "envelope.json", "{}");
    // 32 MiB of data segment: a release read whole would not fit.
    Outcome made = testsupport::run(
        {{"prlimit", "--data=33554432", VELMORA_PACK_PAYLOAD, "--root", dir / "root", "--envelope",
          dir / "envelope.json", "--out", dir / "payload.zip"}});
    ASSERT_EQ(made.status, 0) << made.err;
    auto listed = zipfixture::listZip(dir / "payload.zip");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2].name, "extension/large.bin");
}

Outcome archive(const std::string& folder, const std::string& out, const std::string& cwd = "") {
    return testsupport::run(
        {.argv = {VELMORA_RELEASE_TOOL, "archive", "--folder", folder, "--out", out}, .cwd = cwd});
}

TEST(Archive, SameBytesWhateverTimesOwnersAndOrder) {
    TempDir dir;
    std::vector<Node> nodes = releaseNodes();
    makeTree(dir / "first/VelmoraPanel", nodes);
    std::reverse(nodes.begin(), nodes.end());
    makeTree(dir / "second/VelmoraPanel", nodes);
    ASSERT_NO_FATAL_FAILURE(restamp(dir / "second"));

    for (const char* copy : {"first", "second"}) {
        Outcome made = archive(dir / (copy + std::string("/VelmoraPanel")),
                               dir / (copy + std::string(".zip")));
        ASSERT_EQ(made.status, 0) << made.err;
    }
    EXPECT_EQ(testsupport::readFile(dir / "first.zip"), testsupport::readFile(dir / "second.zip"));
}

TEST(Archive, HoldsTheFolderUnderItsLastNameWithPermissionsKept) {
    TempDir dir;
    makeTree(dir / "VelmoraPanel", releaseNodes());
    fs::permissions(dir / "VelmoraPanel", fs::perms(0750));
    std::map<std::string, mode_t> expected = {{"VelmoraPanel/", 040750}};
    for (const Node& node : releaseNodes()) {
        expected["VelmoraPanel/" + node.path + (S_ISDIR(node.mode) ? "/" : "")] = node.mode;
    }

    const struct {
        std::string folder;
        std::string cwd;
    } cases[] = {{dir / "VelmoraPanel"}, {dir / "VelmoraPanel/"}, {"VelmoraPanel", dir.path()}};
    for (const auto& [folder, cwd] : cases) {
        SCOPED_TRACE(folder);
        std::string out = dir / "archive.zip";
        Outcome made = archive(folder, out, cwd);
        ASSERT_EQ(made.status, 0) << made.err;
        std::vector<zipfixture::Listed> listed = zipfixture::listZip(out);
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed.front().name, "VelmoraPanel/");
        std::map<std::string, mode_t> found;
        for (const auto& entry : listed) found[entry.name] = entry.mode;
        EXPECT_EQ(found, expected);
    }
}

TEST(Archive, RefusesWhatIsNeitherAFileNorAFolder) {
    const struct {
        const char* name;
        std::function<int(const std::string&)> make;
    } cases[] = {
        {"symbolic link",
         [](const std::string& at) { return ::symlink("Info.plist", at.c_str()); }},
        {"named pipe", [](const std::string& at) { return ::mkfifo(at.c_str(), 0644); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        testsupport::writeFile(dir / "Bundle.app/Contents/Info.plist", "<plist/>\n");
        ASSERT_EQ(make(dir / "Bundle.app/Contents/odd"), 0);
        fs::create_directories(dir / "out");

        Outcome made = archive(dir / "Bundle.app", dir / "out/Bundle.zip");
        EXPECT_NE(made.status, 0);
        EXPECT_NE(made.err.find("Contents/odd"), std::string::npos) << made.err;
        EXPECT_TRUE(fs::is_empty(dir / "out"));
    }
}

TEST(Archive, RefusesAFolderGivenAsALink) {
    TempDir dir;
    testsupport::writeFile(dir / "Real.app/Contents/Info.plist", "<plist/>\n");
    fs::create_directory_symlink("Real.app", dir / "Link.app");
    fs::create_directories(dir / "out");
    for (const std::string& folder : {dir / "Link.app", dir / "Link.app/"}) {
        SCOPED_TRACE(folder);
        Outcome made = archive(folder, dir / "out/Link.zip");
        EXPECT_NE(made.status, 0);
        EXPECT_NE(made.err.find("not a folder"), std::string::npos) << made.err;
        EXPECT_TRUE(fs::is_empty(dir / "out"));
    }
}

}  // namespace
