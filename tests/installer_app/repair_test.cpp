// The installer meets an installation that does not verify, end to end: the real program of the
// bundle the build made, on sandbox homes. A damaged installation (an authentic envelope whose
// files differ) is set aside into a backup folder and replaced; one that no trusted key proves
// is refused, changing nothing, unless support staff ask for it to be set aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "sandbox_home.h"
#include "support/release_fixture.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::Outcome;
using testsupport::SandboxHome;
using testsupport::Tree;

// Compared with the end of the standard output only, since progress lines come before it. It
// closes with a line feed so that one of the two sentences below can be appended directly: a
// repaired case expects kSuccess + kRepaired.
const std::string kSuccess =
    "Cài đặt thành công.\n"
    "Đã cài Velmora Panel\n"
    "Mở Photoshop → Window → Extensions (Legacy) → Velmora Panel.\n"
    "Bản cũ đã được sao lưu an toàn.\n";
const std::string kRepaired =
    "Bản cũ trên máy đã bị hỏng (có tệp bị sửa, bị xóa hoặc bị thêm) nên đã được thay; bản "
    "hỏng vẫn được giữ trong thư mục sao lưu.\n";
// Follows kSuccess only where a run with --replace-unverified sets aside an installation whose
// envelope no accepted key proves.
const std::string kReplacedUnverified =
    "Bản cũ trên máy không xác minh được là của Velmora; bản đó vẫn được giữ trong thư mục sao "
    "lưu.\n";
// Has no line feed of its own, as kNewer has none: the check adds one and compares the result with
// the whole error output, so an extra line there fails the case.
const std::string kNotAuthentic =
    "Bản Velmora Panel trên máy không do Velmora ký, hoặc được ký bằng khóa mà bộ cài này không "
    "còn nhận. Chưa thay dữ liệu. Hãy gọi bộ phận hỗ trợ Velmora: (028) 7300 0000.";
// Names the version that the bundle installs, so it changes with the bundle's version. The cases
// depend on that order too: 1.1.6 counts as older and 1.2.0 as newer.
const std::string kNewer =
    "Máy đang dùng bản mới hơn 1.1.7. Bộ cài không hạ phiên bản; hãy dùng bộ cài mới nhất từ "
    "Velmora.";

std::string panelOf(const SandboxHome& home) {
    return home.extensions() + "/VelmoraPanel";
}
// The envelope lies beside the panel folder, not in it, so a snapshot of the panel doesn't cover
// it and the test compares the two separately.
std::string envelopeOf(const SandboxHome& home) {
    return home.extensions() + "/VelmoraPanel.release.json";
}
// Lies outside the extensions folder, so an unchanged snapshot of the extensions says nothing
// about backups; the test lists them on their own.
std::string backupsOf(const SandboxHome& home) {
    return home.support() + "/Backups";
}

// The bundle's own release, installed by a first run of the program.
void installBundled(SandboxHome& home) {
    // A failed ASSERT_EQ leaves this helper only, which must return void for that; the caller goes
    // on with the failure recorded.
    Outcome first = home.install();
    ASSERT_EQ(first.status, 0) << first.err;
}

// A release of `version` made with the release tool (options after the version's), signed with
// `key`, and installed as the installer leaves one.
void installRelease(SandboxHome& home, const std::string& version, const std::string& key,
                    const std::vector<std::string>& options = {}) {
    releasetest::Release release;
    release.write("index.html", "<html>Velmora Panel " + version + "</html>\n");
    std::vector<std::string> arguments = {"--version", version, "--channel", "assisted"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Comes after the file is written and before the signing, which takes the text of the manifest
    // as it stands then.
    release.inventory(arguments);
    release.sign(release.manifest.dump(), key);
    // A new home may lack the folder, and fs::copy creates the panel folder itself but not its
    // parents. Without an overwrite option, copy_file fails if an envelope is already there, so a
    // home takes one such release.
    fs::create_directories(home.extensions());
    fs::copy(release.root(), panelOf(home), fs::copy_options::recursive);
    fs::copy_file(release.envelopePath(), envelopeOf(home));
}

// Leaves the envelope alone, so its signature still holds while the panel's content no longer
// matches it. Works after either way of installing.
void changeFile(SandboxHome& home) {
    testsupport::writeFile(panelOf(home) + "/index.html", "<html>changed</html>\n");
}

// A folder that doesn't exist yet gives an empty list, as before the first backup. Directory
// iteration has no set order, so the paths are sorted to make lists comparable and back()
// meaningful.
std::vector<std::string> foldersIn(const std::string& folder) {
    std::vector<std::string> found;
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The history holds one JSON object a line, and the last line belongs to the latest run. A final
// line feed adds no empty line with getline; an empty history makes the parse throw.
Json lastHistoryEntry(const SandboxHome& home) {
    std::istringstream lines(testsupport::readFile(home.history()));
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    return Json::parse(last);
}

struct Installation {
    Tree panel;
    std::string envelope;
};

// What a first install of the bundle leaves, made once.
const Installation& freshInstallation() {
    // Built on the first call and shared by the later ones. The sandbox home ends with the lambda,
    // so the result keeps the contents rather than paths into it.
    static const Installation installation = [] {
        SandboxHome home;
        installBundled(home);
        return Installation{testsupport::snapshot(panelOf(home)),
                            testsupport::readFile(envelopeOf(home))};
    }();
    return installation;
}

// The verifier's failure line for `message`, without its line feed.
std::string failureLine(const std::string& message) {
    // The reason is looked for inside the recorded text, where a closing line feed would have to
    // match as well.
    std::string line = releasetest::failureLine(message);
    line.pop_back();
    return line;
}

struct RepairCase {
    const char* name;
    std::function<void(SandboxHome&)> prepare;  // leaves the installation the run meets
    std::vector<std::string> arguments;
    int status;
    std::string said;  // on success, what follows the progress lines; else the error output
    // What the verifier's reason the history records for a repair holds; none: no repair.
    std::optional<std::string> repairReason;
};

// Each case gets a home of its own: prepare leaves an installation, its state is captured, the
// program runs once, and the outcome, the history entry and the folders are compared with that
// state.
TEST(Repair, SetsADamagedInstallationAsideAndRefusesOneNotSignedByVelmora) {
    const std::vector<std::string> unattended = {"--unattended"};
    const std::vector<std::string> replace = {"--unattended", "--replace-unverified"};
    // The keys are locals that some cases' lambdas capture by reference; they outlive the loop
    // that calls those lambdas.
    const std::string previousKey = releasetest::Release::previousKey();
    const std::string unknownKey = releasetest::Release::unknownKey();
    const RepairCase cases[] = {
        {"a changed file",
         [](SandboxHome& home) {
             installBundled(home);
             changeFile(home);
         },
         unattended, 0, kSuccess + kRepaired, failureLine("Release file modified: index.html")},
        {"a deleted file",
         [](SandboxHome& home) {
             // The expected reason is only a piece of the message, from the panel folder to the
             // colon, because the path before it differs with each sandbox home.
             installBundled(home);
             fs::remove(panelOf(home) + "/js/panel.js");
         },
         unattended, 0, kSuccess + kRepaired, "/VelmoraPanel/js/panel.js: "},
        {"an unlisted file",
         [](SandboxHome& home) {
             installBundled(home);
             testsupport::writeFile(panelOf(home) + "/js/notes.txt", "mine\n");
         },
         unattended, 0, kSuccess + kRepaired,
         failureLine("Release inventory missing/unexpected files")},
        {"a link inside the panel",
         [](SandboxHome& home) {
             // Creating a link doesn't need its target to exist; the link itself is what the
             // verifier must object to.
             installBundled(home);
             fs::create_symlink("/etc/passwd", panelOf(home) + "/js/link");
         },
         unattended, 0, kSuccess + kRepaired, failureLine("Release contains symlink")},
        {"a damaged newer release",
         [](SandboxHome& home) {
             // Damage alone would lead to a repair, but 1.2.0 is above 1.1.7: the refusal to
             // downgrade must win, with no repair recorded.
             installRelease(home, "1.2.0", releasetest::Release::developmentKey());
             changeFile(home);
         },
         unattended, 1, kNewer, std::nullopt},
        {"an envelope signed with an unknown key",
         [&](SandboxHome& home) { installRelease(home, "1.1.6", unknownKey); }, unattended, 1,
         kNotAuthentic, std::nullopt},
        {"an envelope signed with an unknown key, replaced on request",
         [&](SandboxHome& home) { installRelease(home, "1.1.6", unknownKey); }, replace, 0,
         kSuccess + kReplacedUnverified, failureLine("Invalid release envelope/trust root")},
        {"an unknown key naming a newer version, even on request",
         [&](SandboxHome& home) { installRelease(home, "1.2.0", unknownKey); }, replace, 1, kNewer,
         std::nullopt},
        {"a release signed with the previous key",
         [&](SandboxHome& home) { installRelease(home, "1.1.6", previousKey); }, unattended, 0,
         kSuccess, std::nullopt},
        {"a damaged release signed with the previous key",
         [&](SandboxHome& home) {
             // The previous key still counts as proof, so this damage is repaired without
             // --replace-unverified, unlike a release signed with the unknown key.
             installRelease(home, "1.1.6", previousKey);
             changeFile(home);
         },
         unattended, 0, kSuccess + kRepaired, failureLine("Release file modified: index.html")},
        {"a corrupted envelope",
         [](SandboxHome& home) {
             // The panel's files stay intact here. Half an envelope proves nothing about them, so
             // the run refuses instead of treating the installation as damaged.
             installBundled(home);
             std::string envelope = testsupport::readFile(envelopeOf(home));
             testsupport::writeFile(envelopeOf(home), envelope.substr(0, envelope.size() / 2));
         },
         unattended, 1, kNotAuthentic, std::nullopt},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxHome home;
        c.prepare(home);
        // Captured after prepare and before the run, which may move the installation away; these
        // are the only record of what the backup must hold.
        const Tree panelBefore = testsupport::snapshot(panelOf(home));
        const std::string envelopeBefore = testsupport::readFile(envelopeOf(home));
        const Tree extensionsBefore = testsupport::snapshot(home.extensions());
        const std::vector<std::string> backupsBefore = foldersIn(backupsOf(home));

        Outcome outcome = home.run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        // Refused runs must leave an entry too, since this one is read whatever the status.
        Json entry = lastHistoryEntry(home);
        EXPECT_EQ(entry["repaired"], c.repairReason.has_value());
        if (c.repairReason) {
            EXPECT_NE(entry["repair_reason"].get<std::string>().find(*c.repairReason),
                      std::string::npos)
                << entry["repair_reason"];
        } else {
            // An absent key passes like a null one, as operator[] on a non-const Json adds it as
            // null.
            EXPECT_EQ(entry["repair_reason"], nullptr);
        }
        std::vector<std::string> backups = foldersIn(backupsOf(home));
        if (c.status != 0) {
            EXPECT_EQ(outcome.err, c.said + "\n");
            EXPECT_EQ(entry["outcome"], "refused");
            // Covers the panel and its envelope together, along with anything left beside them.
            EXPECT_EQ(testsupport::snapshot(home.extensions()), extensionsBefore);
            EXPECT_EQ(backups, backupsBefore);
            continue;
        }
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(outcome.out.ends_with(c.said)) << outcome.out;
        EXPECT_EQ(entry["outcome"], "installed");
        // Equality with a fresh installation also shows that nothing of the old one, such as
        // js/notes.txt, was carried over.
        EXPECT_EQ(testsupport::snapshot(panelOf(home)), freshInstallation().panel);
        EXPECT_EQ(testsupport::readFile(envelopeOf(home)), freshInstallation().envelope);
        // The earlier installation, exactly as it was, in the one backup folder the run made.
        ASSERT_EQ(backups.size(), backupsBefore.size() + 1);
        // back() is the new folder as long as its name sorts after the earlier ones. The size
        // check before it ends the whole test on failure, so the list is not empty here.
        EXPECT_EQ(entry["backup"], backups.back());
        std::string backup = entry["backup"];
        EXPECT_EQ(testsupport::snapshot(backup + "/VelmoraPanel"), panelBefore);
        EXPECT_EQ(testsupport::readFile(backup + "/VelmoraPanel.release.json"), envelopeBefore);
    }
}

}  // namespace
