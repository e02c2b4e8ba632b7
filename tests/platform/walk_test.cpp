// The folder walk when the tree changes under it: nothing is skipped and the walk never
// continues somewhere else than where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/files.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

struct Change {
    const char* name;
    std::string trigger;  // relative path whose visit makes the change
    std::function<void(const std::string& base)> change;
    std::string unreachable;  // prefix of paths the walk must not visit after the change
};

// Tree: a/b/file and a/c/file. The change is made from inside the walk, at the moment
// the trigger is visited, so that the race is certain.
TEST(Walk, FailsWhenTheTreeChangesUnderIt) {
    const std::vector<Change> cases = {
        {"folder replaced by a link before it is entered", "a",
         [](const std::string& base) {
             fs::rename(base + "/a", base + "/moved");
             fs::create_directory_symlink(base + "/moved", base + "/a");
         },
         "a/"},
        {"folder moved away while the walk is inside it", "a/b/file",
         [](const std::string& base) { fs::rename(base + "/a/b", base + "/b"); }, "b/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile(dir / "a/b/file", "1");
        testsupport::writeFile(dir / "a/c/file", "2");
        std::vector<std::string> visited;
        auto visit = [&](const platform::WalkEntry& entry) {
            visited.push_back(entry.relative);
            if (entry.relative == c.trigger) c.change(dir.path());
        };
        EXPECT_THROW(platform::walkTree(dir.path(), visit), std::system_error);
        for (const auto& path : visited) EXPECT_NE(path.rfind(c.unreachable, 0), 0u) << path;
    }
}

TEST(Walk, VisitsEveryEntryOnce) {
    testsupport::TempDir dir;
    for (const char* file : {"a/b/file", "a/c/file", "a/.hidden", "top"}) {
        testsupport::writeFile(dir / file, "x");
    }
    fs::create_directories(dir / "empty/deeper");
    fs::create_symlink("top", dir / "link");
    std::multiset<std::string> seen;
    std::string kinds;
    ASSERT_TRUE(platform::walkTree(dir.path(), [&](const platform::WalkEntry& entry) {
        seen.insert(entry.relative + (entry.folder ? "/" : entry.symlink ? "@" : ""));
        EXPECT_EQ(entry.path, dir / entry.relative);
    }));
    EXPECT_EQ(seen,
              (std::multiset<std::string>{"a/", "a/b/", "a/b/file", "a/c/", "a/c/file", "a/.hidden",
                                          "top", "empty/", "empty/deeper/", "link@"}));
    EXPECT_FALSE(platform::walkTree(dir / "absent", [](const platform::WalkEntry&) {}));
}

}  // namespace
