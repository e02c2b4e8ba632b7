// The install journal's format, and a run that finds an interrupted install whose items are
// not where its journal says: it touches nothing and says what is where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "install_fixture.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/journal.h"
#include "installer/engine/messages.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
namespace messages = installer::messages;
using installer::JournalRecord;

TEST(Journal, IsOneVersionedLineThatReadsBack) {
    const JournalRecord record{"2026-12-17T01-02-03Z-6F1C2A9E-4B7D-4E21-9C3A-1D2E3F405162",
                               {platform::ItemIdentity{2049, 11}, {2049, 21}},
                               {std::nullopt, {2049, 22}}};
    const std::string text = installer::encodeJournal(record);
    EXPECT_EQ(text, R"({"backup":"2026-12-17T01-02-03Z-6F1C2A9E-4B7D-4E21-9C3A-1D2E3F405162",)"
                    R"("manifest":{"earlier":null,"placed":[2049,22]},)"
                    R"("panel":{"earlier":[2049,11],"placed":[2049,21]},"version":1})"
                    "\n");
    EXPECT_EQ(installer::decodeJournal(text), record);
}

TEST(Journal, RefusesWhatIsNotAJournalOfItsVersion) {
    const std::string items =
        R"("panel":{"earlier":[1,2],"placed":[1,3]},"manifest":{"earlier":null,"placed":[1,4]})";
    const char* cases[][2] = {
        {"a later version", R"({"version":2,"backup":"b",)"},
        {"no version", R"({"backup":"b",)"},
        {"a backup outside Backups", R"({"version":1,"backup":"../b",)"},
        {"a backup below another folder", R"({"version":1,"backup":"a/b",)"},
        {"an empty backup name", R"({"version":1,"backup":"",)"},
    };
    for (const auto& [name, head] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(installer::decodeJournal(head + items + "}"));
    }
    const std::string head = R"({"version":1,"backup":"b",)";
    EXPECT_TRUE(installer::decodeJournal(head + items + "}"));
    EXPECT_FALSE(installer::decodeJournal(head + R"("panel":{"earlier":null},)" +
                                          R"("manifest":{"earlier":null,"placed":[1,4]}})"));
    EXPECT_FALSE(installer::decodeJournal(head + R"("panel":{"earlier":[-1,2],"placed":[1,3]},)" +
                                          R"("manifest":{"earlier":null,"placed":[1,4]}})"));
    EXPECT_FALSE(installer::decodeJournal("{\"version\":1"));
}

struct Stranded {
    const char* name;
    // Changes what an upgrade killed right after setting the earlier panel aside left.
    std::function<void(const Sandbox&, const std::string& backup)> disturb;
    // The expected message, given the sandbox and the backup folder.
    std::function<std::string(const Sandbox&, const std::string& backup)> message;
};

std::string strangerAt(const std::string& path) {
    return messages::kStrangerStart + path + messages::kStrangerEnd;
}

std::string manualRestore(const std::string& backup) {
    return messages::kManualRestoreStart + backup + messages::kManualRestoreEnd;
}

TEST(Recovery, RefusesToTouchWhatIsNotWhereTheJournalSays) {
    const Stranded cases[] = {
        {"a folder of someone else's at the panel's place",
         [](const Sandbox& s, const std::string&) { fs::create_directory(s.installedPanel()); },
         [](const Sandbox& s, const std::string& backup) {
             return manualRestore(backup) + " " + strangerAt(s.installedPanel());
         }},
        {"a link to the backed-up panel at the panel's place",
         [](const Sandbox& s, const std::string& backup) {
             fs::create_directory_symlink(backup + "/VelmoraPanel", s.installedPanel());
         },
         [](const Sandbox& s, const std::string& backup) {
             return manualRestore(backup) + " " + strangerAt(s.installedPanel());
         }},
        {"the backed-up panel gone",
         [](const Sandbox& s, const std::string& backup) {
             fs::rename(backup + "/VelmoraPanel", s.outside() + "/VelmoraPanel");
         },
         [](const Sandbox& s, const std::string& backup) {
             return std::string(messages::kManualRestore) + " " + messages::kEarlierNowhereStart +
                    s.installedPanel() + messages::kEarlierNowhereBetween + backup +
                    "/VelmoraPanel" + messages::kEarlierNowhereEnd;
         }},
        {"a journal that is not one",
         [](const Sandbox& s, const std::string&) {
             testsupport::writeFile(s.support() + "/install.journal", "{\"version\":1");
         },
         [](const Sandbox& s, const std::string&) {
             return messages::kJournalUnreadableStart + s.support() + "/install.journal" +
                    messages::kJournalUnreadableEnd;
         }},
    };
    UpgradeReleases upgrade;
    for (const Stranded& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);
        ASSERT_TRUE(installDyingAfter(sandbox, {}, [&](const Call& call) {
            return call.verb == "move" && call.from == sandbox.installedPanel();
        }));
        std::string backup = sandbox.backupFolders().at(0);
        c.disturb(sandbox, backup);
        Tree extensions = snapshot(sandbox.extensions());
        Tree support = snapshot(sandbox.support());

        for (int run = 0; run < 2; ++run) {  // and again: the refusal stands
            sandbox.progress.clear();
            EXPECT_EQ(expectRefused(sandbox), c.message(sandbox, backup));
            EXPECT_EQ(sandbox.progress, std::vector<std::string>{messages::kRecovering});
            EXPECT_EQ(snapshot(sandbox.extensions()), extensions);
            EXPECT_EQ(snapshot(sandbox.support()), support);
            EXPECT_TRUE(sandbox.lockIsFree());
        }
    }
}

}  // namespace
}  // namespace installtest
