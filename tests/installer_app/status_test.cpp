// The installer's history and velmora-installer --status, end to end: the real program of the
// bundle the build made, on sandbox home folders, with no display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/file_lock.h"
#include "sandbox_home.h"
#include "support/release_fixture.h"
#include "support/support.h"

namespace {

using Json = nlohmann::json;
using testsupport::Outcome;
using testsupport::SandboxHome;

const std::string kSuccessMessage =
    "Cài đặt thành công.\nĐã cài Velmora Panel\n"
    "Mở Photoshop → Window → Extensions (Legacy) → Velmora Panel.";
const std::string kBackupSentence = "\nBản cũ đã được sao lưu an toàn.";
const std::string kRepairSentence =
    "\nBản cũ trên máy đã bị hỏng (có tệp bị sửa, bị xóa hoặc bị thêm) nên đã được thay; bản "
    "hỏng vẫn được giữ trong thư mục sao lưu.";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<Json> historyOf(const SandboxHome& home) {
    std::vector<Json> entries;
    for (const std::string& line : linesOf(testsupport::readFile(home.history()))) {
        entries.push_back(Json::parse(line));
    }
    return entries;
}

void installOnce(SandboxHome& home) {
    Outcome outcome = home.install();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
}

// A release 1.2.0, signed with the development key, installed as the installer leaves one.
void installNewerRelease(SandboxHome& home) {
    releasetest::Release newer;
    newer.write("index.html", "<!doctype html>\n");
    newer.inventory({"--version", "1.2.0", "--channel", "assisted"});
    newer.sign();
    std::filesystem::create_directories(home.extensions());
    std::filesystem::copy(newer.root(), home.extensions() + "/VelmoraPanel",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(newer.envelopePath(),
                               home.extensions() + "/VelmoraPanel.release.json");
}

const std::string kStagingName = ".velmora-install-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
const std::string kJournalBackup = "2026-12-17T01-02-03Z-6F1C2A9E-4B7D-4E21-9C3A-1D2E3F405162";

std::string journalOf(const SandboxHome& home) {
    return home.support() + "/install.journal";
}

// The backup folder the journals of these tests name.
std::string journalBackupOf(const SandboxHome& home) {
    return home.support() + "/Backups/" + kJournalBackup;
}

// The journal an install leaves when it is killed right after moving its new items into a
// home that had none: the next run finds the release verifying in place, ends the journal and
// installs again over it.
void leaveInterruptedInstall(SandboxHome& home) {
    installOnce(home);
    auto identity = [](const std::string& path) {
        struct stat attributes {};
        ::lstat(path.c_str(), &attributes);
        return Json::array({attributes.st_dev, attributes.st_ino});
    };
    Json journal = {
        {"version", 1},
        {"backup", kJournalBackup},
        {"panel",
         {{"earlier", nullptr}, {"placed", identity(home.extensions() + "/VelmoraPanel")}}},
        {"manifest",
         {{"earlier", nullptr},
          {"placed", identity(home.extensions() + "/VelmoraPanel.release.json")}}}};
    testsupport::writeFile(journalOf(home), journal.dump());
    std::filesystem::create_directory(home.extensions() + "/" + kStagingName);
}

// The journal of an upgrade, written before its first move; its identities decide nothing.
void writeJournal(const SandboxHome& home) {
    Json item = {{"earlier", {2049, 11}}, {"placed", {2049, 21}}};
    testsupport::writeFile(
        journalOf(home),
        Json({{"version", 1}, {"backup", kJournalBackup}, {"panel", item}, {"manifest", item}})
            .dump());
}

// An upgrade of the installed release killed after its first `moves` moves: the panel set
// aside, the manifest set aside, the new panel placed (a copy of the earlier one).
std::function<void(SandboxHome&)> upgradeKilledAfter(int moves) {
    return [moves](SandboxHome& home) {
        installOnce(home);
        const std::string backup = journalBackupOf(home);
        const std::string panel = home.extensions() + "/VelmoraPanel";
        std::filesystem::create_directories(backup);
        writeJournal(home);
        if (moves >= 1) std::filesystem::rename(panel, backup + "/VelmoraPanel");
        if (moves >= 2) {
            std::filesystem::rename(home.extensions() + "/VelmoraPanel.release.json",
                                    backup + "/VelmoraPanel.release.json");
        }
        if (moves >= 3) {
            std::filesystem::copy(backup + "/VelmoraPanel", panel,
                                  std::filesystem::copy_options::recursive);
        }
    };
}

struct HistoryCase {
    const char* name;
    std::function<void(SandboxHome&)> before;  // run ahead of the installer
    bool photoshop = true;
    int installStatus;
    // The history the run leaves: each entry's outcome, message, earlier release and whether
    // it made a backup and recovered an interrupted install.
    struct Entry {
        const char* outcome;
        std::string message;
        std::optional<std::string> earlier;
        bool backup = false;
        bool recovered = false;
    };
    std::vector<Entry> history;
    int statusStatus;
    std::vector<std::string> statusLines;  // lines --status must print
    std::string lastHistory = "";          // what the last history line of --status holds
};

// Each case runs the installer once after its setup, then --status; the history and the
// status report must tell what happened.
TEST(History, RecordsEveryRunAndStatusReportsIt) {
    const std::string photoshopFound = "Photoshop 2026: tìm thấy tại ";
    const HistoryCase cases[] = {
        {"a first install",
         nullptr,
         true,
         0,
         {{"installed", kSuccessMessage, std::nullopt}},
         0,
         {"Bộ cài: Velmora Panel 1.1.7 (kênh assisted).",
          "Bản đã cài: 1.1.7 (kênh assisted); xác minh lại: đạt.", "Photoshop đang mở: không.",
          "Lượt cài đang chạy: không.", "Bản sao lưu: không có."}},
        {"an upgrade with its backup",
         installOnce,
         true,
         0,
         {{"installed", kSuccessMessage, std::nullopt},
          {"installed", kSuccessMessage + kBackupSentence, "1.1.7", true}},
         0,
         {"Bản đã cài: 1.1.7 (kênh assisted); xác minh lại: đạt."}},
        {"a refused downgrade",
         installNewerRelease,
         true,
         1,
         {{"refused",
           "Máy đang dùng bản mới hơn 1.1.7. Bộ cài không hạ phiên bản; hãy dùng bộ cài mới "
           "nhất từ Velmora.",
           "1.2.0"}},
         0,
         {"Bản đã cài: 1.2.0 (kênh assisted); xác minh lại: đạt.", "Bản sao lưu: không có."}},
        {"Photoshop missing",
         nullptr,
         false,
         1,
         {{"refused",
           "Chưa tìm thấy Photoshop 2026 (27.x). Cài Photoshop phù hợp rồi chạy lại lệnh này, "
           "hoặc liên hệ Velmora.",
           std::nullopt}},
         1,
         {"Bản đã cài: chưa có.", "Photoshop 2026: không tìm thấy."}},
        {"a damaged installation repaired",
         [](SandboxHome& home) {
             installOnce(home);
             testsupport::writeFile(home.extensions() + "/VelmoraPanel/js/panel.js", "x\n");
         },
         true,
         0,
         {{"installed", kSuccessMessage, std::nullopt},
          {"installed", kSuccessMessage + kBackupSentence + kRepairSentence, "1.1.7", true}},
         0,
         {"Bản đã cài: 1.1.7 (kênh assisted); xác minh lại: đạt."},
         "đã thay bản cũ không xác minh được (giữ trong sao lưu): Release verification failed: "
         "invalid(\"Release file modified: js/panel.js\")"},
        {"an interrupted run",
         leaveInterruptedInstall,
         true,
         0,
         {{"installed", kSuccessMessage, std::nullopt},
          {"installed", kSuccessMessage + kBackupSentence, "1.1.7", true, true}},
         0,
         {"Bản đã cài: 1.1.7 (kênh assisted); xác minh lại: đạt."}},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxHome home(c.photoshop);
        if (c.before) c.before(home);
        Outcome install = home.install();
        EXPECT_EQ(install.status, c.installStatus) << install.err;

        std::vector<Json> history = historyOf(home);
        ASSERT_EQ(history.size(), c.history.size());
        for (std::size_t i = 0; i < history.size(); ++i) {
            const Json& entry = history[i];
            const HistoryCase::Entry& wanted = c.history[i];
            EXPECT_EQ(entry["format_version"], 2);
            EXPECT_EQ(entry["outcome"], wanted.outcome);
            EXPECT_EQ(entry["message"], wanted.message);
            EXPECT_EQ(entry["release"], "1.1.7");
            EXPECT_EQ(entry["mode"], "unattended");
            EXPECT_EQ(entry["recovered"], wanted.recovered);
            EXPECT_EQ(entry["earlier"], wanted.earlier ? Json(*wanted.earlier) : Json(nullptr));
            EXPECT_EQ(entry["backup"].is_string(), wanted.backup);
            EXPECT_TRUE(entry["duration_ms"].is_number_integer());
            EXPECT_EQ(entry["time"].get<std::string>().size(), 20u) << entry["time"];
        }
        EXPECT_EQ(std::filesystem::status(home.history()).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        Outcome status = home.run({"--status"});
        EXPECT_EQ(status.status, c.statusStatus) << status.err;
        EXPECT_EQ(status.err, "");
        std::vector<std::string> lines = linesOf(status.out);
        for (const std::string& line : c.statusLines) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                                << status.out;
        }
        // One history line per run, newest last.
        std::size_t shown = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("Lịch sử: 20");
        });
        EXPECT_EQ(shown, c.history.size()) << status.out;
        EXPECT_NE(status.out.find(c.photoshop ? photoshopFound : "không tìm thấy"),
                  std::string::npos);
        auto last = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const std::string& l) { return l.starts_with("Lịch sử: 20"); });
        ASSERT_NE(last, lines.rend());
        EXPECT_NE(last->find(c.lastHistory), std::string::npos) << *last;
    }
}

const std::string kNotVerifiedInterrupted =
    "; xác minh lại: không đạt vì lần cài trước bị gián đoạn giữa chừng (xem dòng “Lần cài bị "
    "gián đoạn”).";
const std::string kEmptyBackup =
    ": trống: bản cũ từng được sao lưu ở đây đã được đưa về chỗ cài khi một lần cài lỗi được "
    "hoàn tác hoặc khi một lần cài bị gián đoạn được khôi phục.";

struct Interruption {
    const char* name;
    std::function<void(SandboxHome&)> leave;  // brings the interruption about
    std::string installed;                    // the line on the installed release
    // What the journal's line says after its path, given the home folder, when the next run
    // recovers; otherwise the message it stops with, changing nothing.
    std::function<std::string(const SandboxHome&)> nextRun;
    std::function<std::string(const SandboxHome&)> refusal;
    bool setsAside = false;  // the recovery sets what stands in place aside
    bool putsBack = false;   // it moves the earlier items out of the journal's backup folder
};

std::string refusedWith(const std::string& message) {
    return "; lần cài sau sẽ dừng mà không thay đổi gì, với thông báo: “" + message + "”.";
}

// With no backup folder holding anything, nothing asks to keep the backups.
std::string unreadableJournal(const SandboxHome& home) {
    return "Không đọc được nhật ký cài đặt " + journalOf(home) + ". Liên hệ Velmora.";
}

// What an interrupted run left, with a staging folder beside it: --status says once what the
// next run will do and changes nothing, and the next run does exactly that. Afterwards the
// backup folder the recovery emptied is said to be empty, and why.
TEST(Status, SaysWhatTheNextRunDoesAfterAnInterruption) {
    const std::string verified = "Bản đã cài: 1.1.7 (kênh assisted); xác minh lại: đạt.";
    const Interruption cases[] = {
        {"a release verifying in place", leaveInterruptedInstall, verified,
         [](const SandboxHome&) {
             return "; bản đang cài xác minh đạt nên lần cài sau chỉ xóa nhật ký này, không di "
                    "chuyển gì.";
         },
         nullptr},
        {"an upgrade killed after setting the panel aside", upgradeKilledAfter(1),
         "Bản đã cài: 1.1.7 (kênh assisted, đọc từ tệp, chưa xác minh)" + kNotVerifiedInterrupted,
         [](const SandboxHome& home) {
             return "; lần cài sau sẽ đưa VelmoraPanel từ " + journalBackupOf(home) +
                    " về chỗ cài, rồi xóa nhật ký này; không xóa gì khác.";
         },
         nullptr, false, true},
        {"an upgrade killed after placing the new panel", upgradeKilledAfter(3),
         "Bản đã cài: không đọc được phiên bản (đọc từ tệp, chưa xác minh)" +
             kNotVerifiedInterrupted,
         [](const SandboxHome& home) {
             return "; lần cài sau sẽ chuyển VelmoraPanel đang ở chỗ cài vào một thư mục sao lưu "
                    "mới, đưa VelmoraPanel, VelmoraPanel.release.json từ " +
                    journalBackupOf(home) + " về chỗ cài, rồi xóa nhật ký này; không xóa gì khác.";
         },
         nullptr, true, true},
        {"a damaged release in place, the journal's backup folder gone",
         [](SandboxHome& home) {
             installOnce(home);
             testsupport::writeFile(home.extensions() + "/VelmoraPanel/index.html", "changed\n");
             writeJournal(home);
         },
         "Bản đã cài: 1.1.7 (kênh assisted, chữ ký hợp lệ nhưng tệp đã bị thay đổi)" +
             kNotVerifiedInterrupted,
         [](const SandboxHome& home) {
             return "; lần cài sau chỉ xóa nhật ký này, không di chuyển gì: không còn bản cũ nào "
                    "để đưa về trong " +
                    journalBackupOf(home) + ".";
         },
         nullptr},
        {"a journal that is not JSON",
         [](SandboxHome& home) {
             installOnce(home);
             testsupport::writeFile(journalOf(home), "{\"version\":1");
         },
         verified, nullptr, unreadableJournal},
        {"a journal that is a FIFO",
         [](SandboxHome& home) {
             installOnce(home);
             ASSERT_EQ(::mkfifo(journalOf(home).c_str(), 0600), 0);
         },
         verified, nullptr, unreadableJournal},
        {"a link at the panel's place",
         [](SandboxHome& home) {
             upgradeKilledAfter(1)(home);
             std::filesystem::create_directory_symlink(journalBackupOf(home) + "/VelmoraPanel",
                                                       home.extensions() + "/VelmoraPanel");
         },
         verified, nullptr,
         [](const SandboxHome& home) {
             return "Cài đặt lỗi; cần khôi phục thủ công từ " + journalBackupOf(home) +
                    ". Liên hệ Velmora. Không xóa thư mục sao lưu. Có mục lạ tại " +
                    home.extensions() + "/VelmoraPanel; bộ cài không động tới.";
         }},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxHome home;
        c.leave(home);
        const std::string staging = home.extensions() + "/" + kStagingName;
        std::filesystem::create_directories(staging);
        const std::string refusal = c.refusal ? c.refusal(home) : "";
        const std::string next = c.refusal ? refusedWith(refusal) : c.nextRun(home);
        const testsupport::Tree before = testsupport::snapshot(home.path());

        Outcome status = home.run({"--status"});
        EXPECT_EQ(status.err, "");
        std::vector<std::string> lines = linesOf(status.out);
        for (const std::string& line :
             {c.installed, "Lần cài bị gián đoạn: " + journalOf(home) + next,
              (refusal.empty() ? "Thư mục tạm còn sót (lần cài sau sẽ xóa): "
                               : "Thư mục tạm còn sót (lần cài sau dừng trước khi xóa, xem dòng "
                                 "“Lần cài bị gián đoạn”): ") +
                  staging + "."}) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                                << status.out;
        }
        Json report = Json::parse(home.run({"--status", "--json"}).out);
        EXPECT_EQ(report["unfinished_journal"], journalOf(home));
        EXPECT_EQ(report["recovery"]["refusal"], refusal.empty() ? Json(nullptr) : Json(refusal));
        EXPECT_EQ(report["recovery"]["set_aside"].empty(), !c.setsAside);
        EXPECT_EQ(testsupport::snapshot(home.path()), before);

        Outcome install = home.install();
        if (!refusal.empty()) {
            EXPECT_EQ(install.status, 1);
            EXPECT_EQ(install.err, refusal + "\n");
            EXPECT_TRUE(std::filesystem::exists(staging));
            continue;
        }
        EXPECT_EQ(install.status, 0) << install.err;
        EXPECT_FALSE(std::filesystem::exists(staging));
        Json last = historyOf(home).back();
        EXPECT_EQ(last["recovered"], true);
        EXPECT_EQ(last["recovery_backup"].is_string(), c.setsAside);
        if (c.putsBack) {
            lines = linesOf(home.run({"--status"}).out);
            std::string emptied = "Bản sao lưu: " + journalBackupOf(home) + kEmptyBackup;
            EXPECT_NE(std::find(lines.begin(), lines.end(), emptied), lines.end());
        }
    }
}

// While another run holds the install lock, the staging folder and the journal are its own
// and the installed release its work in progress: said so, nothing verified or promised.
TEST(Status, TellsARunningInstallsWorkAsItsOwn) {
    SandboxHome home;
    leaveInterruptedInstall(home);
    platform::Descriptor lock = platform::openLockFile(home.lockFile());
    ASSERT_EQ(platform::tryLockExclusive(lock), platform::LockAttempt::acquired);
    const std::string staging = home.extensions() + "/" + kStagingName;

    Outcome status = home.run({"--status"});
    EXPECT_EQ(status.status, 1);
    std::vector<std::string> lines = linesOf(status.out);
    for (const std::string& line :
         {std::string("Lượt cài đang chạy: có."),
          std::string("Bản đã cài: 1.1.7 (kênh assisted, đọc từ tệp, chưa xác minh); xác minh "
                      "lại: chưa, vì một lượt cài đang chạy; hãy chạy lại lệnh này khi lượt đó "
                      "kết thúc."),
          "Thư mục tạm của lượt cài đang chạy: " + staging + ".",
          "Nhật ký của lượt cài đang chạy: " + journalOf(home) + "."}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                            << status.out;
    }
    EXPECT_EQ(status.out.find("lần cài sau"), std::string::npos) << status.out;
    EXPECT_EQ(status.out.find("còn sót"), std::string::npos) << status.out;

    Json report = Json::parse(home.run({"--status", "--json"}).out);
    EXPECT_EQ(report["running_install"],
              Json({{"staging", {staging}}, {"journal", journalOf(home)}}));
    EXPECT_EQ(report["leftover_staging"], Json::array());
    EXPECT_EQ(report["unfinished_journal"], nullptr);
    EXPECT_EQ(report["recovery"], nullptr);
    EXPECT_EQ(report["installed"]["verified"], false);
    EXPECT_EQ(report["installed"]["reason"], nullptr);
}

// A FIFO in place of the installed envelope, and then in the backup folder the install sets
// it aside into on request, stalls neither --status nor the install.
TEST(Status, AFifoForAnEnvelopeStallsNothing) {
    SandboxHome home;
    installOnce(home);
    const std::string manifest = home.extensions() + "/VelmoraPanel.release.json";
    std::filesystem::remove(manifest);
    ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
    Outcome status = home.run({"--status"});
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.out.find("\nBản đã cài: không đọc được phiên bản (đọc từ tệp, chưa xác "
                              "minh); xác minh lại: không đạt: Release verification failed: "),
              std::string::npos)
        << status.out;

    Outcome install = home.run({"--unattended", "--replace-unverified"});
    EXPECT_EQ(install.status, 0) << install.err;
    Json report = Json::parse(home.run({"--status", "--json"}).out);
    EXPECT_EQ(report["installed"]["verified"], true);
    ASSERT_EQ(report["backups"].size(), 1u);
    EXPECT_EQ(report["backups"][0]["version"], nullptr);
    EXPECT_EQ(report["backups"][0]["empty"], false);
}

// An installation that does not verify: status 1 with the verifier's own reason. A changed
// file leaves the envelope authentic (the version is then proven, and the next install
// repairs it); a corrupted envelope leaves the version as the file names it, unchecked.
TEST(Status, AnInstallationThatDoesNotVerifyGivesTheVerifiersReason) {
    const struct {
        const char* name;
        std::function<void(SandboxHome&)> damage;
        std::string line;  // the start of the installed release's line
        bool authentic;
    } cases[] = {
        {"a changed file",
         [](SandboxHome& home) {
             testsupport::writeFile(home.extensions() + "/VelmoraPanel/index.html", "changed\n");
         },
         "Bản đã cài: 1.1.7 (kênh assisted, chữ ký hợp lệ nhưng tệp đã bị thay đổi; lần cài sau "
         "sẽ thay bản này và giữ nó trong thư mục sao lưu); xác minh lại: không đạt: Release "
         "verification failed: invalid(\"Release file modified: index.html\")",
         true},
        {"a signature that does not match",
         [](SandboxHome& home) {
             std::string path = home.extensions() + "/VelmoraPanel.release.json";
             Json envelope = Json::parse(testsupport::readFile(path));
             std::string& signature = envelope["signature"].get_ref<std::string&>();
             signature[10] = signature[10] == 'A' ? 'B' : 'A';
             testsupport::writeFile(path, envelope.dump());
         },
         "Bản đã cài: 1.1.7 (kênh assisted, đọc từ tệp, chưa xác minh); xác minh lại: không đạt: "
         "Release verification failed: ",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxHome home;
        installOnce(home);
        c.damage(home);
        Outcome status = home.run({"--status"});
        EXPECT_EQ(status.status, 1);
        EXPECT_NE(status.out.find("\n" + c.line), std::string::npos) << status.out;
        Json report = Json::parse(home.run({"--status", "--json"}).out);
        EXPECT_EQ(report["installed"]["verified"], false);
        EXPECT_EQ(report["installed"]["authentic"], c.authentic);
    }
}

// A history that cannot be written (a link stands at its name) is skipped with one line on
// standard error; the install succeeds all the same, and --status says why it cannot read it.
TEST(History, AnUnwritableHistoryLeavesTheInstallAsItIs) {
    SandboxHome home;
    std::filesystem::create_directories(home.support());
    testsupport::TempDir elsewhere;
    std::filesystem::create_symlink(elsewhere / "history.jsonl", home.history());
    Outcome install = home.install();
    EXPECT_EQ(install.status, 0);
    EXPECT_TRUE(install.err.starts_with(
        "Không ghi được lịch sử cài đặt (việc cài đặt không bị ảnh hưởng): " + home.history()))
        << install.err;
    EXPECT_EQ(linesOf(install.err).size(), 1u) << install.err;
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "history.jsonl"));

    Outcome status = home.run({"--status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("Lịch sử: không đọc được: " + home.history()), std::string::npos)
        << status.out;
}

// Lines of every format read: those written before a member existed lack it, which reads as
// none; a later installer's line reads by the members this one knows. --status --json gives
// each as an entry of the current format, and a line its format does not allow as unreadable.
TEST(History, ReadsTheLinesOfEveryFormat) {
    const Json first = {{"backup", nullptr},
                        {"duration_ms", 100},
                        {"earlier", nullptr},
                        {"message", "Cài đặt thành công."},
                        {"mode", "window"},
                        {"outcome", "installed"},
                        {"recovered", false},
                        {"release", "1.1.6"},
                        {"time", "2026-01-02T03:04:05Z"}};
    auto with = [](Json entry, const Json& members) {
        for (const auto& [name, value] : members.items()) entry[name] = value;
        return entry;
    };
    auto without = [](Json entry, const char* name) {
        entry.erase(name);
        return entry;
    };
    const Json repairMembers = {
        {"repaired", false}, {"repair_reason", nullptr}, {"recovery_backup", nullptr}};
    const Json current = with(with(first, repairMembers), {{"format_version", 2}});
    const Json repaired =
        with(first, {{"repaired", true}, {"repair_reason", "hỏng"}, {"recovery_backup", nullptr}});
    const struct {
        const char* name;
        Json line;
        Json read;  // the entry --status --json gives; null: unreadable
    } cases[] = {
        {"format 1 without the members format 2 added", first, current},
        {"format 1 holding them", repaired, with(repaired, {{"format_version", 2}})},
        {"format 2", current, current},
        {"a later format with a member of its own",
         with(current, {{"format_version", 3}, {"exit_code", 0}}), current},
        {"format 2 without a member it added", without(current, "repaired"), nullptr},
        {"format 1 without a member of its own", without(first, "earlier"), nullptr},
        {"a format that is not a number", with(current, {{"format_version", "2"}}), nullptr},
    };
    SandboxHome home;
    std::string history;
    for (const auto& c : cases) history += c.line.dump() + "\n";
    testsupport::writeFile(home.history(), history);

    Json report = Json::parse(home.run({"--status", "--json"}).out);
    ASSERT_EQ(report["history"].size(), std::size(cases));
    std::vector<std::string> lines = linesOf(home.run({"--status"}).out);
    lines.erase(lines.begin(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.starts_with("Lịch sử: ");
                }));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        bool readable = !cases[i].read.is_null();
        EXPECT_EQ(report["history"][i],
                  readable ? cases[i].read : Json({{"unreadable", cases[i].line.dump()}}));
        EXPECT_EQ(lines[i] == "Lịch sử: một dòng không đọc được.", !readable) << lines[i];
    }
    EXPECT_NE(lines[1].find("đã thay bản cũ không xác minh được (giữ trong sao lưu): hỏng"),
              std::string::npos)
        << lines[1];
}

// Past 1 MiB the history keeps its newest half, whole lines only, the new run last.
TEST(History, KeepsItsNewestHalfPastItsBound) {
    SandboxHome home;
    installOnce(home);
    std::string line = testsupport::readFile(home.history());
    std::string full;
    while (full.size() <= 1024 * 1024) full += line;
    testsupport::writeFile(home.history(), full);
    installOnce(home);

    std::string kept = testsupport::readFile(home.history());
    EXPECT_LE(kept.size(), 512 * 1024 + 2 * line.size());
    EXPECT_GE(kept.size(), 512 * 1024 - line.size());
    std::vector<Json> entries = historyOf(home);  // every line whole JSON
    EXPECT_EQ(entries.back()["earlier"], "1.1.7");
    EXPECT_FALSE(std::filesystem::exists(home.history() + ".new"));
}

// --status --json: one object holding the same facts, field by field, after an upgrade.
TEST(Status, JsonHoldsEveryFact) {
    SandboxHome home;
    installOnce(home);
    installOnce(home);
    Outcome status = home.run({"--status", "--json"});
    EXPECT_EQ(status.status, 0) << status.err;
    ASSERT_EQ(linesOf(status.out).size(), 1u);
    Json report = Json::parse(status.out);
    EXPECT_EQ(report["format_version"], 2);
    EXPECT_EQ(report["installer"], Json({{"release", "1.1.7"}, {"channel", "assisted"}}));
    EXPECT_EQ(report["installed"],
              Json({{"panel", home.extensions() + "/VelmoraPanel"},
                    {"manifest", home.extensions() + "/VelmoraPanel.release.json"},
                    {"verified", true},
                    {"authentic", true},
                    {"version", "1.1.7"},
                    {"channel", "assisted"},
                    {"reason", nullptr}}));
    EXPECT_EQ(report["photoshop"]["found"],
              home.path() + "/Applications/Adobe Photoshop 2026/Adobe Photoshop 2026.app");
    EXPECT_EQ(report["photoshop"]["running"], false);
    EXPECT_EQ(report["free_space"]["path"], home.extensions());
    EXPECT_GT(report["free_space"]["bytes"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(report["free_space"]["needed_more_than"], 1200000000);
    EXPECT_TRUE(report["free_space"]["enough"].is_boolean());
    ASSERT_EQ(report["backups"].size(), 1u);
    const Json& backup = report["backups"][0];
    EXPECT_EQ(backup["version"], "1.1.7");
    EXPECT_EQ(backup["version_checked"], false);
    EXPECT_GT(backup["bytes"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(backup["empty"], false);
    EXPECT_TRUE(backup["path"].get<std::string>().starts_with(home.support() + "/Backups/"));
    EXPECT_EQ(report["running_install"], nullptr);
    EXPECT_EQ(report["leftover_staging"], Json::array());
    EXPECT_EQ(report["unfinished_journal"], nullptr);
    EXPECT_EQ(report["recovery"], nullptr);
    EXPECT_EQ(report["history_problem"], nullptr);
    ASSERT_EQ(report["history"].size(), 2u);
    EXPECT_EQ(report["history"][1], historyOf(home)[1]);
    EXPECT_EQ(report["history"][1]["backup"], backup["path"]);
}

// Without a bundle's resources the status cannot be gathered: status 2 and one line on
// standard error; with --json also an object holding the reason on standard output.
TEST(Status, WithoutResourcesEndsWithStatusTwo) {
    testsupport::TempDir copies;
    std::string copy = copies / "Velmora Installer.app";
    std::filesystem::create_directories(copy + "/Contents/MacOS");
    std::filesystem::copy_file(testsupport::kBundle + "/" + testsupport::kProgram,
                               copy + "/" + testsupport::kProgram);
    SandboxHome home;
    const std::string reason =
        "Không tìm thấy tài nguyên của bộ cài. Hãy tải lại bộ cài từ Velmora.";
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        std::vector<std::string> arguments{"--status"};
        if (json) arguments.push_back("--json");
        Outcome status = testsupport::run(
            home.invocation(copy, testsupport::StandardOutput::kCaptured, arguments));
        EXPECT_EQ(status.status, 2);
        EXPECT_EQ(status.out,
                  json ? Json({{"format_version", 2}, {"error", reason}}).dump() + "\n" : "");
        EXPECT_EQ(status.err, "Không lấy được tình trạng cài đặt: " + reason + "\n");
    }
}

}  // namespace
