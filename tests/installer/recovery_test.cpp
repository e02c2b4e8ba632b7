// The install journal's format; a run that finds an interrupted install refusing, with nothing
// touched, what it must not touch (links, a journal it cannot read, a verifier not the pinned
// one); and the situations people and machines produce after an interruption, each followed
// by a run that installs with nothing of the user's lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "install_fixture.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/journal.h"
#include "installer/engine/messages.h"
#include "installer/engine/move_check.h"
#include "platform/system_errors.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
namespace messages = installer::messages;
using installer::JournalRecord;

// Compares the exact bytes, so a change of key order, spacing or the closing newline fails here.
// The record's third member, its envelope, is written under the key "manifest", and an absent
// earlier item becomes null rather than a missing key.
TEST(Journal, IsOneVersionedLineThatReadsBack) {
    const JournalRecord record{"2026-12-17T01-02-03Z-6F1C2A9E-4B7D-4E21-9C3A-1D2E3F405162",
                               {platform::ItemIdentity{2049, 11}, {2049, 21}},
                               {std::nullopt, {2049, 22}}};
    const std::string text = installer::encodeJournal(record);
    EXPECT_EQ(text, R"({"backup":"2026-12-17T01-02-03Z-6F1C2A9E-4B7D-4E21-9C3A-1D2E3F405162",)"
                    R"("manifest":{"earlier":null,"placed":[2049,22]},)"
                    R"("panel":{"earlier":[2049,11],"placed":[2049,21]},"version":1})"
                    "\n");
    // The way back must also turn null into an absent earlier item, since the comparison covers
    // the whole record.
    EXPECT_EQ(installer::decodeJournal(text), record);
}

// Each head is an object left open after a comma; adding the shared items and a closing brace
// completes it. The cases therefore differ in their version and backup fields alone.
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
    // The control for the loop above: the same items with a sound head decode, so the refusals
    // came from the heads. Its keys are also in another order than the encoder writes, which the
    // decoder has to accept.
    EXPECT_TRUE(installer::decodeJournal(head + items + "}"));
    // The earlier identity may be null, but the placed one is required: here the panel has no
    // "placed" key at all.
    EXPECT_FALSE(installer::decodeJournal(head + R"("panel":{"earlier":null},)" +
                                          R"("manifest":{"earlier":null,"placed":[1,4]}})"));
    // A negative number in an identity is refused, not converted to some large unsigned value.
    EXPECT_FALSE(installer::decodeJournal(head + R"("panel":{"earlier":[-1,2],"placed":[1,3]},)" +
                                          R"("manifest":{"earlier":null,"placed":[1,4]}})"));
    // Text cut off before its closing brace must give an empty result; an exception escaping from
    // the decoder would fail the test too.
    EXPECT_FALSE(installer::decodeJournal("{\"version\":1"));
}

std::string strangerAt(const std::string& path) {
    return messages::kStrangerStart + path + messages::kStrangerEnd;
}

// The text for a backup folder that still holds something: it names the folder and adds the advice
// to keep the backups. When the folder is empty, the cases below expect messages::kManualRestore
// instead.
std::string manualRestore(const std::string& backup) {
    return messages::kManualRestoreStart + backup + messages::kManualRestoreEnd + " " +
           messages::kKeepBackups;
}

std::string journalOf(const Sandbox& s) {
    return s.support() + "/install.journal";
}

std::string unreadableJournal(const Sandbox& s) {
    return messages::kJournalUnreadableStart + journalOf(s) + messages::kJournalUnreadableEnd;
}

// Ends an install of the sandbox right after the first call for which `call` holds.
void dieAfter(Sandbox& sandbox, const std::function<bool(const Sandbox&, const Call&)>& call) {
    // The predicate gets the sandbox as well as the call, because a call's paths mean something
    // only against that sandbox's folders. A failed ASSERT_TRUE returns from this helper alone;
    // the calling test runs on.
    ASSERT_TRUE(installDyingAfter(sandbox, {}, [&](const Call& c) { return call(sandbox, c); }));
}

// As a point to die at in an upgrade, this leaves the new panel in place, its manifest not yet
// placed, and both earlier items in the backup folder. In a first install there is nothing in the
// backup folder.
bool placesThePanel(const Sandbox& s, const Call& call) {
    return call.verb == "move" && call.to == s.installedPanel();
}

// Every case starts from the same state: the earlier panel moved to the backup folder, the earlier
// manifest still in place, nothing at the panel's place, and the journal written. The message is a
// function because the sandbox's paths and the backup's name are known only at run time.
struct Stranded {
    const char* name;
    // Changes what an upgrade killed right after setting the earlier panel aside left.
    std::function<void(Sandbox&, const std::string& backup)> disturb;
    // The expected message, given the sandbox and the backup folder.
    std::function<std::string(const Sandbox&, const std::string& backup)> message;
};

TEST(Recovery, RefusesWhatItMustNotTouchAndTouchesNothing) {
    const Stranded cases[] = {
        {"a link to the backed-up panel at the panel's place",
         [](Sandbox& s, const std::string& backup) {
             // The link leads to the very panel that was backed up, so a check that followed links
             // would find the right content here. It has to be refused as a link.
             fs::create_directory_symlink(backup + "/VelmoraPanel", s.installedPanel());
         },
         [](const Sandbox& s, const std::string& backup) {
             return manualRestore(backup) + " " + strangerAt(s.installedPanel());
         }},
        {"a link in the backup folder in place of the earlier panel",
         [](Sandbox& s, const std::string& backup) {
             // The real panel moves out of the backup folder and a link to it takes its place.
             // Following the link would show the expected files, yet the refusal must name the
             // entry in the backup folder.
             fs::rename(backup + "/VelmoraPanel", s.outside() + "/VelmoraPanel");
             fs::create_directory_symlink(s.outside() + "/VelmoraPanel", backup + "/VelmoraPanel");
         },
         [](const Sandbox&, const std::string& backup) {
             return manualRestore(backup) + " " + strangerAt(backup + "/VelmoraPanel");
         }},
        {"a link at the panel's place, the backup folder empty",
         [](Sandbox& s, const std::string& backup) {
             fs::rename(backup + "/VelmoraPanel", s.outside() + "/VelmoraPanel");
             fs::create_directory_symlink(s.outside() + "/VelmoraPanel", s.installedPanel());
         },
         [](const Sandbox& s, const std::string&) {
             // With the backup folder empty there is no folder worth naming, so the message
             // neither gives its path nor asks to keep the backups.
             return messages::kManualRestore + std::string(" ") + strangerAt(s.installedPanel());
         }},
        {"a journal that is not one",
         [](Sandbox& s, const std::string&) {
             // The backup folder still holds the earlier panel, so the refusal also asks to keep
             // the backups. The next case moves the panel back first and expects the same message
             // without that advice.
             testsupport::writeFile(journalOf(s), "{\"version\":1");
         },
         [](const Sandbox& s, const std::string&) {
             return unreadableJournal(s) + " " + messages::kKeepBackups;
         }},
        {"a journal that is not one, no backup holding anything",
         [](Sandbox& s, const std::string& backup) {
             fs::rename(backup + "/VelmoraPanel", s.installedPanel());
             testsupport::writeFile(journalOf(s), "{\"version\":1");
         },
         [](const Sandbox& s, const std::string&) { return unreadableJournal(s); }},
        {"a verifier that is not the pinned one",
         [](Sandbox& s, const std::string&) {
             // The order matters: the pinned value is taken while the verifier is unchanged, and
             // the newline is appended afterwards. One extra byte has to be enough for a refusal.
             s.pinned = s.build();
             std::string verifier = s.resources() + "/velmora-release-verify";
             testsupport::writeFile(verifier, testsupport::readFile(verifier) + "\n");
         },
         [](const Sandbox&, const std::string&) { return std::string(messages::kTampered); }},
    };
    UpgradeReleases upgrade;
    for (const Stranded& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(upgrade);
        dieAfter(sandbox, [](const Sandbox& s, const Call& call) {
            return call.verb == "move" && call.from == s.installedPanel();
        });
        std::string backup = sandbox.backupFolders().at(0);
        c.disturb(sandbox, backup);
        // Taken after the disturbance and before the first run, so any difference later is the
        // doing of the refused run. The journal lies in the support folder and is covered by that
        // snapshot.
        Tree extensions = snapshot(sandbox.extensions());
        Tree support = snapshot(sandbox.support());

        for (int run = 0; run < 2; ++run) {  // and again: the refusal stands
            sandbox.progress.clear();
            EXPECT_EQ(expectRefused(sandbox), c.message(sandbox, backup));
            // The comparison is with the whole list, so the run must have stopped during recovery
            // without reporting any further step. This is also why the list is cleared before each
            // run.
            EXPECT_EQ(sandbox.progress, std::vector<std::string>{messages::kRecovering});
            EXPECT_EQ(snapshot(sandbox.extensions()), extensions);
            EXPECT_EQ(snapshot(sandbox.support()), support);
            EXPECT_TRUE(sandbox.lockIsFree());
        }
    }
}

// Moves checked in a folder that holds the file "a/item" and the folders "a/folder" and
// "b/taken", as the unprivileged user 65534 when the tests run as root.
struct MoveCheck {
    const char* name;
    std::vector<installer::PlannedMove> moves;  // relative to the test's folder
    std::optional<std::string> made;            // likewise
    // Runs once the folders and the file exist, and gets the absolute root; nullptr where a case
    // needs no change.
    std::function<void(const std::string& root)> prepare;
    // The check's refusal, paths relative to the test's folder; empty when it passes.
    std::string refusal;
};

TEST(Recovery, ChecksEveryMoveBeforeTheFirst) {
    // The tail of a refusal's text: for ENOENT, a colon, a space and the system's wording for that
    // code. Taking the wording from the category keeps the test independent of the platform's
    // phrasing.
    auto reason = [](int code) { return ": " + platform::errnoCategory().message(code); };
    auto mode = [](const char* path, fs::perms perms) {
        return [path, perms](const std::string& root) { fs::permissions(root + path, perms); };
    };
    // A folder with these permissions can be listed and entered, but no entry can be added,
    // removed or renamed in it.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    // Moves are judged in order, against what the earlier ones leave: "b/taken" exists at first,
    // but once it has moved to "a/taken" the item may go there. Likewise "b/new" need not exist if
    // it is to be made; its parent "b" must then be writable. A folder given a new parent must
    // itself be writable, because its ".." entry changes; a rename within one parent leaves that
    // entry alone.
    const MoveCheck cases[] = {
        {"a move that can be made", {{"a/item", "b/item"}}, {}, nullptr, ""},
        {"a source that is not there",
         {{"a/gone", "b/item"}},
         {},
         nullptr,
         "a/gone" + reason(ENOENT)},
        {"a destination taken", {{"a/item", "b/taken"}}, {}, nullptr, "b/taken" + reason(EEXIST)},
        {"a destination an earlier move frees",
         {{"b/taken", "a/taken"}, {"a/item", "b/taken"}},
         {},
         nullptr,
         ""},
        {"a parent this user may not write into",
         {{"a/item", "b/item"}},
         {},
         mode("/b", readOnly),
         "b" + reason(EACCES)},
        {"a folder this user may not write, moved to another parent",
         {{"a/folder", "b/folder"}},
         {},
         mode("/a/folder", readOnly),
         "a/folder" + reason(EACCES)},
        {"a folder this user may not write, renamed in its parent",
         {{"a/folder", "a/renamed"}},
         {},
         mode("/a/folder", readOnly),
         ""},
        {"a folder to make, and a move into it", {{"a/item", "b/new/item"}}, "b/new", nullptr, ""},
        {"a folder to make where this user may not write",
         {{"a/item", "b/new/item"}},
         "b/new",
         mode("/b", readOnly),
         "b" + reason(EACCES)},
    };
    for (const MoveCheck& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string root = dir.path();
        fs::create_directories(root + "/a/folder");
        fs::create_directories(root + "/b/taken");
        testsupport::writeFile(root + "/a/item", "item");
        // Calling an empty std::function throws, so cases without a preparation skip it.
        if (c.prepare) c.prepare(root);
        std::vector<installer::PlannedMove> moves;
        for (const auto& [from, to] : c.moves) {
            moves.push_back({root + "/" + from, root + "/" + to});
        }
        std::optional<std::string> made;
        if (c.made) made = root + "/" + *c.made;
        // Gives the outcome as text, empty for a pass, so that one closure can be called directly
        // or handed to runUnprivileged.
        auto check = [&] {
            try {
                installer::checkMoves(moves, made, installer::InstallOperations::real());
                return std::string();
            } catch (const std::system_error& refusal) {
                return std::string(refusal.what());
            }
        };
        // Root is not held back by permission bits, so as root the EACCES cases would pass the
        // check.
        std::string refusal =
            ::geteuid() == 0 ? testsupport::runUnprivileged(root, check) : check();
        // The root is put in front only when a refusal is expected; otherwise even a passing case
        // would be compared with a non-empty path.
        EXPECT_EQ(refusal, c.refusal.empty() ? "" : root + "/" + c.refusal);
    }
}

// Both ends of a move on one volume.
TEST(Recovery, ChecksThatAMoveStaysOnOneVolume) {
    testsupport::TempDir dir;
    const std::string from = dir / "item", to = dir / "other/item";
    testsupport::writeFile(from, "item");
    fs::create_directory(dir / "other");
    installer::InstallOperations operations = installer::InstallOperations::real();
    // Simulates a second volume without mounting one: the number for exactly the folder "other" is
    // raised by one. The destination does not exist yet, so its volume has to be asked of that
    // parent folder. The real function is copied into the lambda before the member is replaced, so
    // the call does not come back to itself.
    operations.volumeOf = [real = operations.volumeOf, other = dir / "other"](
                              const std::string& path) { return real(path) + (path == other); };
    try {
        installer::checkMoves({{from, to}}, std::nullopt, operations);
        ADD_FAILURE() << "passed";
    } catch (const std::system_error& refusal) {
        // EXDEV is the code a rename across file systems gives. Neither path is at fault alone, so
        // the text names both ends, unlike the refusals above.
        EXPECT_EQ(refusal.code().value(), EXDEV);
        EXPECT_EQ(std::string(refusal.what()),
                  from + " -> " + to + ": " + platform::errnoCategory().message(EXDEV));
    }
}

// Something of the user's that must survive: an entry of the extensions folder, found byte
// for byte in place or in a backup folder.
struct Kept {
    std::string entry;
    Tree tree;
};

// The trees come from the release's own files, not from the installed copies, so a later match
// shows the installed items are still the original content.
std::vector<Kept> releaseOf(const releasetest::Release& release) {
    return {{"VelmoraPanel", snapshot(release.root())},
            {"VelmoraPanel.release.json", snapshot(release.envelopePath())}};
}

// Searches every backup folder, since recovery may have made one of its own beside the one the
// journal names. A match needs the entire tree to be equal; a partly moved or altered item does
// not count.
bool foundSomewhere(const Sandbox& s, const Kept& kept) {
    if (snapshot(s.extensions() + "/" + kept.entry) == kept.tree) return true;
    for (const std::string& backup : s.backupFolders()) {
        if (snapshot(backup + "/" + kept.entry) == kept.tree) return true;
    }
    return false;
}

// Rewrites the journal an interrupted install left, as `change` has it.
void rewriteJournal(const Sandbox& s, const std::function<void(JournalRecord&)>& change) {
    // Throws if the journal does not decode, so a case cannot go on with a made-up record.
    // Changing the decoded record and encoding it again keeps the text valid, and only the
    // intended fields differ.
    JournalRecord record = installer::decodeJournal(testsupport::readFile(journalOf(s))).value();
    change(record);
    testsupport::writeFile(journalOf(s), installer::encodeJournal(record));
}

// An install whose flush or journal removal after the check in place fails (`fails`, with
// `detail`): it has installed, says so with a warning, and leaves the journal.
std::vector<Kept> installedWithAWarning(Sandbox& s, const UpgradeReleases& upgrade,
                                        const std::function<bool(const Call&)>& fails,
                                        const std::string& detail) {
    ScriptedOperations scripted;
    scripted.fails = fails;
    installer::InstallResult result = s.install(scripted.operations());
    EXPECT_EQ(result.warning, messages::kInstalledWithWarning + detail);
    EXPECT_EQ(snapshot(s.installedPanel()), snapshot(upgrade.release->root()));
    EXPECT_TRUE(fs::exists(journalOf(s)));
    // The new release is in place by now, so what the next run could still lose is the earlier
    // one.
    return releaseOf(*upgrade.earlier);
}

// The run that follows an interruption: its calls, and the backup folder the journal it
// found names.
struct NextRun {
    std::vector<Call> log;
    std::string journalBackup;
};

using NextRunCheck = std::function<void(const Sandbox&, const UpgradeReleases&, const NextRun&)>;

// The run after it found a release verifying in place: it only flushed and removed the
// journal before staging its own install.
void onlyTheJournalEnded(const Sandbox& s, const UpgradeReleases&, const NextRun& run) {
    std::vector<std::string> calls;
    for (const Call& call : run.log) calls.push_back(call.verb + " " + call.from);
    // Must be fatal: with fewer calls, resize would pad the list with empty strings and log[4]
    // would be out of range.
    ASSERT_GE(calls.size(), 5u);
    calls.resize(5);
    // Both folders the moves touched are flushed before the journal goes, so a power cut cannot
    // leave unflushed moves with no journal to explain them. Flushing the support folder then
    // makes the removal itself last. The fifth path is compared with itself, so here only its verb
    // counts; the next check looks at the path.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"sync " + s.extensions(), "sync " + run.journalBackup,
                                        "remove " + journalOf(s), "sync " + s.support(),
                                        "create " + run.log[4].from}));
    EXPECT_THAT(run.log[4].from, testing::HasSubstr("/.velmora-install-"));
    EXPECT_FALSE(s.facts.recoveryBackup);
}

// The run after it set the new panel that stood in place aside, into a folder of its own.
void newPanelSetAside(const Sandbox& s, const UpgradeReleases& upgrade, const NextRun&) {
    // Fatal because the next line dereferences it. The new panel must be there whole: recovery
    // moves it aside instead of deleting it.
    ASSERT_TRUE(s.facts.recoveryBackup);
    EXPECT_EQ(snapshot(*s.facts.recoveryBackup + "/VelmoraPanel"),
              snapshot(upgrade.release->root()));
}

// bringAbout must leave a readable journal behind, because the test decodes it before the next
// run.
struct Situation {
    const char* name;
    bool earlier;  // the install that is interrupted upgrades an installed 1.1.6
    // Brings the situation about; returns what of the user's the next run must not lose.
    std::function<std::vector<Kept>(Sandbox&, const UpgradeReleases&)> bringAbout;
    // What else holds after the next run.
    NextRunCheck check;
};

TEST(Recovery, EndsEachSituationWithNothingOfTheUsersLost) {
    const Situation cases[] = {
        {"the user's own panel in place of a half-installed one, under its inode", false,
         [](Sandbox& s, const UpgradeReleases&) {
             dieAfter(s, placesThePanel);
             fs::remove_all(s.installedPanel());
             testsupport::writeFile(s.installedPanel() + "/index.html", "customised");
             // A file system may give a removed folder's inode number to the next one made.
             // Writing the user's folder into the journal as the placed panel forces that case:
             // the identity matches while the content is the user's, so identity alone must not be
             // reason to delete it.
             rewriteJournal(s, [&s](JournalRecord& record) {
                 record.panel.placed = platform::identityNoFollow(s.installedPanel()).value();
             });
             return std::vector<Kept>{{"VelmoraPanel", snapshot(s.installedPanel())}};
         },
         [](const Sandbox&, const UpgradeReleases&, const NextRun&) {}},
        {"the volume back under another device number", true,
         [](Sandbox& s, const UpgradeReleases& upgrade) {
             dieAfter(s, placesThePanel);
             // Raises the device in every recorded identity, for example from 2049 to 2050, and
             // leaves the rest. None of them then matches what is on disk, as after a remount, and
             // recovery must still succeed.
             rewriteJournal(s, [](JournalRecord& record) {
                 for (installer::JournalItem* item : {&record.panel, &record.envelope}) {
                     ++item->placed.device;
                     if (item->earlier) ++item->earlier->device;
                 }
             });
             return releaseOf(*upgrade.earlier);
         },
         newPanelSetAside},
        {"the backup copied back by hand after a failed undo", true,
         [](Sandbox& s, const UpgradeReleases& upgrade) {
             ScriptedOperations scripted;  // placing the manifest fails, then restoring the panel
             scripted.fails = [&s](const Call& call) {
                 // Placing and restoring the panel end at the same path; only the source tells
                 // them apart. Without this test the first placing of the panel would fail
                 // already.
                 bool fromBackup = call.from.find("/Backups/") != std::string::npos;
                 return call.verb == "move" && ((call.to == s.installedEnvelope() && !fromBackup) ||
                                                (call.to == s.installedPanel() && fromBackup));
             };
             EXPECT_THROW(s.install(scripted.operations()), installer::InstallFailure);
             // A copy has an inode of its own, so the panel in place matches no identity in the
             // journal. It must be accepted because the release verifies, and the original stays
             // in the backup folder.
             fs::copy(s.backupFolders().at(0) + "/VelmoraPanel", s.installedPanel(),
                      fs::copy_options::recursive);
             return releaseOf(*upgrade.earlier);
         },
         onlyTheJournalEnded},
        {"a backup folder the user cannot write", true,
         [](Sandbox& s, const UpgradeReleases& upgrade) {
             dieAfter(s, placesThePanel);
             std::string backup = s.backupFolders().at(0);
             // Moving the earlier panel out changes its parent folder, so this blocks the restore.
             // The run has to find that out before its first move, which the two snapshots
             // confirm.
             fs::permissions(backup, fs::perms::owner_read | fs::perms::owner_exec);
             Tree extensions = snapshot(s.extensions());
             Tree support = snapshot(s.support());
             EXPECT_EQ(s.installUnprivileged(), messages::kRecoveryBlocked + backup + ": " +
                                                    platform::errnoCategory().message(EACCES));
             EXPECT_EQ(snapshot(s.extensions()), extensions);
             EXPECT_EQ(snapshot(s.support()), support);
             fs::permissions(backup, fs::perms::owner_all);  // mended
             return releaseOf(*upgrade.earlier);
         },
         newPanelSetAside},
        {"a flush failing after the check in place", true,
         [](Sandbox& s, const UpgradeReleases& upgrade) {
             return installedWithAWarning(
                 s, upgrade,
                 [&s](const Call& call) {
                     return call.verb == "sync" && call.from == s.extensions();
                 },
                 "injected sync: Input/output error");
         },
         onlyTheJournalEnded},
        {"the journal's removal failing after the check in place", true,
         [](Sandbox& s, const UpgradeReleases& upgrade) {
             return installedWithAWarning(
                 s, upgrade,
                 [&s](const Call& call) {
                     return call.verb == "remove" && call.from == journalOf(s);
                 },
                 "injected remove: Input/output error");
         },
         onlyTheJournalEnded},
    };
    UpgradeReleases upgrade;
    for (const Situation& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sandbox for each case, while the two releases are shared; a case must not alter
        // the releases themselves, as they are what the results are compared with.
        Sandbox sandbox(upgrade, c.earlier);
        std::vector<Kept> kept = c.bringAbout(sandbox, upgrade);
        // Read before the next run, which removes the journal; the backup folder's name is needed
        // for the check at the end.
        std::optional<JournalRecord> journal =
            installer::decodeJournal(testsupport::readFile(journalOf(sandbox)));
        ASSERT_TRUE(journal);

        // Nothing is set to fail in this run; the scripted operations serve to record its calls.
        ScriptedOperations next;
        sandbox.progress.clear();
        EXPECT_NO_THROW(sandbox.install(next.operations()));
        EXPECT_THAT(sandbox.progress, testing::Contains(messages::kRecovering));
        EXPECT_TRUE(sandbox.facts.recovered);
        EXPECT_EQ(snapshot(sandbox.installedPanel()), snapshot(upgrade.release->root()));
        EXPECT_EQ(snapshot(sandbox.installedEnvelope()), snapshot(upgrade.release->envelopePath()));
        EXPECT_FALSE(fs::exists(journalOf(sandbox)));
        for (const Kept& item : kept) EXPECT_TRUE(foundSomewhere(sandbox, item)) << item.entry;
        // The journal holds just the folder's name, so the backups folder is put in front to
        // compare it with the paths in the log.
        c.check(sandbox, upgrade, {next.log, sandbox.backups() + "/" + journal->backup});
    }
}

}  // namespace
}  // namespace installtest
