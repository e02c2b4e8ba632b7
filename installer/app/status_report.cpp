/*
 * Reports the state of the installation, of Photoshop and of the installer's history, as lines to
 * read or as JSON. `runStatus` gathers one report, formats it and prints it only when it is
 * complete, so an error on the way leaves no half report on standard output. Both forms work from
 * that same report. The staging folders and the journal count as work in progress while an install
 * runs and as leftovers otherwise, and many choices below turn on that difference.
 */
#include "installer/app/status_report.h"

#include <cstdio>
#include <vector>

#include "installer/app/photoshop.h"
#include "installer/app/texts.h"
#include "installer/engine/history.h"
#include "installer/engine/installer.h"
#include "platform/json.h"
#include "platform/standard_streams.h"

namespace installer::app {
namespace {

namespace words = texts::status;

// The format of the JSON report, its member "format_version". Members are only ever added; a
// report without the member is of format 1.
constexpr int kReportFormat = 2;

// `value` / `unit` with one decimal, a comma before it as Vietnamese writes numbers.
std::string decimal(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", value, unit);
    std::string written = text;
    // The number is written before the unit, so the first point found is the decimal one. Under a
    // C locale that already writes a comma there, the number needs no change.
    if (std::size_t point = written.find('.'); point != std::string::npos) written[point] = ',';
    return written;
}

// Units go in steps of 1000, not 1024: 1,500,000 gives "1,5 MB", 1,024 gives "1,0 kB", and 999
// stays a whole number of bytes.
std::string size(std::uint64_t bytes) {
    if (bytes >= 1'000'000'000) return decimal(bytes / 1e9, " GB");
    if (bytes >= 1'000'000) return decimal(bytes / 1e6, " MB");
    if (bytes >= 1'000) return decimal(bytes / 1e3, " kB");
    return std::to_string(bytes) + " byte";
}

// The lines of a message on one line, " / " between them.
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) line += c == '\n' ? std::string(" / ") : std::string(1, c);
    return line;
}

// The texts joined with ", ".
std::string listed(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

// What is installed, and whether it verifies. While an install runs it is that install's work
// in progress; after an interrupted one it lies between two releases, and the journal's line
// says what the next run does, so this line promises nothing.
std::string installedLine(const InstallationStatus& status) {
    const std::optional<InstalledCheck>& installed = status.installed;
    if (!installed) return std::string(words::kInstalledRelease) + words::kNothingInstalled;
    bool interrupted = status.recovery.has_value();
    std::string line =
        words::kInstalledRelease + installed->version.value_or(words::kVersionUnreadable);
    std::vector<std::string> notes;
    if (installed->channel) notes.push_back(words::kChannel + *installed->channel);
    // An authentic copy that does not verify is noted as damaged. One that is not authentic gets
    // the same unchecked note as a backup's version, because what it says of itself is not proven.
    // After an interrupted install the second half of the damaged note is left out, since the
    // journal decides what happens next.
    if (!installed->verified && installed->authentic) {
        notes.push_back(words::kDamaged + std::string(interrupted ? "" : words::kDamagedReplaced));
    } else if (!installed->verified) {
        notes.push_back(words::kUnchecked);
    }
    if (!notes.empty()) line += " (" + listed(notes) + ")";
    // The order of these tests matters. A running install comes first, even before a copy that
    // verified, because its files may still be changing. The reason for a failed check is printed
    // only when no install runs and none was interrupted.
    if (status.installRunning) return line + words::kNotCheckedWhileRunning;
    if (installed->verified) return line + words::kVerified;
    if (interrupted) return line + words::kNotVerifiedInterrupted;
    return line + words::kNotVerified + oneLine(installed->reason);
}

// An empty folder gets neither a version nor a size. A version that can be read is still marked as
// unchecked, in line with the `version_checked` member that `statusJson` sets to false for each
// backup.
std::string backupLine(const BackupFolder& backup) {
    if (backup.empty) return words::kBackup + backup.path + ": " + words::kBackupEmpty + ".";
    std::string version =
        backup.version ? words::kBackupVersion + *backup.version + " (" + words::kUnchecked + ")"
                       : words::kVersionUnreadable;
    return words::kBackup + backup.path + ": " + version + ", " + size(backup.bytes) + ".";
}

// What the next run does with an interrupted install's journal, exactly as its recovery will.
std::string nextRun(const PendingRecovery& recovery) {
    // A recovery without a plan is one that refuses. Its refusal is quoted within the sentence, so
    // its line breaks have to go.
    if (!recovery.plan) {
        return words::kNextRunRefuses + oneLine(recovery.refusal) + words::kQuoteEnd;
    }
    const RecoveryPlan& plan = *recovery.plan;
    if (plan.verifiesInPlace) return words::kNextRunEndsJournal;
    // This case needs its own sentence, because the general one below would name an empty list of
    // things to put back. It is tested after `verifiesInPlace`, so a plan with nothing to move
    // whose release verifies is reported as verifying.
    if (plan.putBack.empty()) return words::kNextRunFindsNothing + plan.backup + ".";
    std::string text = words::kNextRun;
    // Setting aside is the optional half. With "a" and "b" to set aside and "c" to put back, the
    // sentence names "a, b" first and then "c"; with nothing to set aside it goes straight to "c".
    if (!plan.setAside.empty()) {
        text += words::kSetAside + listed(plan.setAside) + words::kSetAsideEnd + ", ";
    }
    return text + words::kPutBack + listed(plan.putBack) + words::kPutBackFrom + plan.backup +
           words::kPutBackEnd + words::kNextRunEnd;
}

// The staging folders and the journal: a running install's own, or what interrupted runs
// left and what the next run does with it.
std::vector<std::string> workLines(const InstallationStatus& status) {
    // Without a plan the next run refuses, so the leftover staging folders get a different
    // wording. A running install is tested before this, as its folders are not leftovers.
    bool refused = status.recovery && !status.recovery->plan;
    const char* staging = status.installRunning ? words::kRunningStaging
                          : refused             ? words::kLeftoverStagingKept
                                                : words::kLeftoverStaging;
    std::vector<std::string> lines;
    for (const std::string& folder : status.staging) lines.push_back(staging + folder + ".");
    if (!status.journal) return lines;
    if (status.installRunning) {
        lines.push_back(words::kRunningJournal + *status.journal + ".");
    } else {
        // `recovery` is read without a test, so it must hold a value whenever there is a journal
        // and no install runs.
        lines.push_back(words::kUnfinishedJournal + *status.journal + nextRun(*status.recovery));
    }
    return lines;
}

// Any word other than the two tested reads as failed, including one this program does not know.
const char* outcomeWord(const std::string& outcome) {
    if (outcome == "installed") return words::kOutcomeInstalled;
    if (outcome == "refused") return words::kOutcomeRefused;
    return words::kOutcomeFailed;
}

std::string historyLine(const std::string& line) {
    std::optional<HistoryEntry> entry = decodeHistoryEntry(line);
    // A line that cannot be decoded becomes a fixed sentence, so one bad line does not hide the
    // others.
    if (!entry) return words::kHistoryUnreadableLine;
    std::string text = words::kHistory + entry->time + " · " + entry->release + " · " +
                       (entry->mode == "window" ? words::kWindow : words::kUnattended) + " · " +
                       outcomeWord(entry->outcome);
    if (entry->recovered) text += std::string(" · ") + words::kRecovered;
    if (entry->recoveryBackup) {
        text += std::string(" · ") + words::kRecoveryBackup + *entry->recoveryBackup;
    }
    // Dividing by 1000.0 keeps the fraction: 1500 ms is written as "1,5" before the unit, where an
    // integer division would give 1.
    text += " · " + decimal(entry->durationMs / 1000.0, words::kSeconds);
    if (entry->earlier) text += std::string(" · ") + words::kEarlier + *entry->earlier;
    if (entry->backup) text += std::string(" · ") + words::kBackupMade + *entry->backup;
    // A repair may be recorded without a reason; the word for it then stands alone.
    if (entry->repaired) {
        text += std::string(" · ") + words::kRepaired + oneLine(entry->repairReason.value_or(""));
    }
    // A recorded success message has several lines (see `successMessage`), which are joined here
    // to keep one line for each run.
    return text + " · “" + oneLine(entry->message) + "”";
}

std::vector<std::string> historyLines(const InstallationStatus& status) {
    // A problem with the history takes the place of its lines, even if some were read. The JSON
    // report gives both.
    if (status.historyProblem) return {words::kHistoryUnreadable + *status.historyProblem};
    if (status.history.empty()) return {words::kNoHistory};
    std::vector<std::string> lines;
    for (const std::string& line : status.history) lines.push_back(historyLine(line));
    return lines;
}

platform::Json installedJson(const InstallationStatus& status) {
    const std::optional<InstalledCheck>& installed = status.installed;
    if (!installed) return nullptr;
    // A reason is given only for a copy that failed its check while no install runs. Unlike the
    // text, the JSON also gives it after an interrupted install; otherwise the member is null.
    bool reason = !installed->verified && !status.installRunning;
    // The envelope's path keeps the member name "manifest" of the report's first format.
    return {{"panel", installed->panel},
            {"manifest", installed->envelope},
            {"verified", installed->verified},
            {"authentic", installed->authentic},
            {"version", platform::textOrNull(installed->version)},
            {"channel", platform::textOrNull(installed->channel)},
            {"reason", reason ? platform::Json(installed->reason) : platform::Json(nullptr)}};
}

// Null means that there is nothing to recover. A refusal and a plan have the same five members,
// with null, false or an empty array where one does not apply, so a reader can look up each of
// them without first testing which case it has.
platform::Json recoveryJson(const std::optional<PendingRecovery>& recovery) {
    if (!recovery) return nullptr;
    const std::optional<RecoveryPlan>& plan = recovery->plan;
    if (!plan) {
        return {{"refusal", recovery->refusal},
                {"verifies_in_place", false},
                {"backup", nullptr},
                {"set_aside", platform::Json::array()},
                {"put_back", platform::Json::array()}};
    }
    return {{"refusal", nullptr},
            {"verifies_in_place", plan->verifiesInPlace},
            {"backup", plan->backup},
            {"set_aside", plan->setAside},
            {"put_back", plan->putBack}};
}

// These are the same folders and journal that `statusJson` lists as leftovers when no install
// runs. They appear in one place or the other, never in both.
platform::Json runningJson(const InstallationStatus& status) {
    if (!status.installRunning) return nullptr;
    return {{"staging", status.staging}, {"journal", platform::textOrNull(status.journal)}};
}

// Each line as an entry of the current format, whatever format it was written in.
platform::Json historyJson(const std::vector<std::string>& lines) {
    platform::Json entries = platform::Json::array();
    for (const std::string& line : lines) {
        std::optional<HistoryEntry> entry = decodeHistoryEntry(line);
        // An unreadable line is kept as it was written, in an object of its own, so there are as
        // many entries as lines and their order is the same.
        entries.push_back(entry ? platform::parseJsonDocument(encodeHistoryEntry(*entry))
                                : platform::Json{{"unreadable", line}});
    }
    return entries;
}

}  // namespace

StatusReport gatherReport(const Seams& seams, const InstallerBuild& build) {
    // This comes first because it raises an InstallFailure when the folder is missing, before
    // anything else is examined.
    std::string resources = resourcesFolder(seams);
    // The home folder is asked for once, so the installation's status and the search for Photoshop
    // refer to the same one.
    std::string home = seams.home();
    // The members are evaluated in this order, one after the other. The report is therefore not a
    // picture of a single instant: a Photoshop started during the search still counts as running.
    return {build.releaseVersion, build.channel, gatherStatus(build, resources, home),
            photoshop2026Installed(seams.searchRoots(home)),
            photoshopRunning(seams.runningProcesses())};
}

std::string statusText(const StatusReport& report) {
    const InstallationStatus& status = report.installation;
    // These six lines are present in every report. The space must exceed the floor: exactly
    // `kFreeSpaceFloor` bytes free counts as not enough, as in the JSON.
    std::vector<std::string> lines{
        words::kInstaller + report.release + " (" + words::kChannel + report.channel + ").",
        installedLine(status),
        report.photoshop ? words::kPhotoshopFound + *report.photoshop + "."
                         : words::kPhotoshopNotFound,
        report.photoshopRunning ? words::kPhotoshopIsRunning : words::kPhotoshopNotRunning,
        status.installRunning ? words::kInstallRunning : words::kNoInstallRunning,
        words::kFreeSpace + size(status.freeBytes) + words::kSpaceNeeded + size(kFreeSpaceFloor) +
            (status.freeBytes > kFreeSpaceFloor ? words::kEnough : words::kNotEnough),
    };
    if (status.backups.empty()) lines.push_back(words::kNoBackup);
    for (const BackupFolder& backup : status.backups) lines.push_back(backupLine(backup));
    // The returned vector lives until the loop ends and nobody else uses it, so its strings can be
    // moved out.
    for (std::string& line : workLines(status)) lines.push_back(std::move(line));
    for (std::string& line : historyLines(status)) lines.push_back(std::move(line));
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string statusJson(const StatusReport& report) {
    const InstallationStatus& status = report.installation;
    // Created as an array, so that having no backups is written as an empty array and not as null.
    platform::Json backups = platform::Json::array();
    for (const BackupFolder& backup : status.backups) {
        backups.push_back({{"path", backup.path},
                           {"version", platform::textOrNull(backup.version)},
                           {"version_checked", false},
                           {"bytes", backup.bytes},
                           {"empty", backup.empty}});
    }
    // While an install runs, the leftover members are written empty or null, and the same values
    // go under "running_install". A program that cleans up by this report would otherwise take the
    // work of a live install for remains.
    bool leftovers = !status.installRunning;
    platform::Json object{
        {"format_version", kReportFormat},
        {"installer", {{"release", report.release}, {"channel", report.channel}}},
        {"installed", installedJson(status)},
        {"photoshop",
         {{"found", platform::textOrNull(report.photoshop)}, {"running", report.photoshopRunning}}},
        {"free_space",
         {{"path", status.extensions},
          {"bytes", status.freeBytes},
          {"needed_more_than", kFreeSpaceFloor},
          {"enough", status.freeBytes > kFreeSpaceFloor}}},
        {"backups", backups},
        {"running_install", runningJson(status)},
        {"leftover_staging", leftovers ? status.staging : std::vector<std::string>{}},
        {"unfinished_journal", platform::textOrNull(leftovers ? status.journal : std::nullopt)},
        {"recovery", recoveryJson(status.recovery)},
        {"history", historyJson(status.history)},
        {"history_problem", platform::textOrNull(status.historyProblem)},
    };
    return platform::writeJson(object) + "\n";
}

// Returns 0 when an installed copy verifies, 1 when none is installed or it does not verify, and 2
// when the report could not be made.
int runStatus(const Seams& seams, const InstallerBuild& build, bool json) {
    std::string printed;
    bool verified = false;
    try {
        StatusReport report = gatherReport(seams, build);
        // Formatting stays inside the try, because an error in it must also end as an unavailable
        // report with status 2.
        printed = json ? statusJson(report) : statusText(report);
        // The test for an installed copy must come first, since its `verified` can be read only
        // when there is one.
        verified = report.installation.installed && report.installation.installed->verified;
    } catch (...) {
        std::string reason = currentFailure();
        platform::writeStandardError(words::kUnavailable + reason + "\n");
        // Whoever asked for JSON gets an object with the reason on standard output too, so that
        // there is something to parse in this case as well.
        if (json) {
            platform::writeStandardOutput(
                platform::writeJson({{"format_version", kReportFormat}, {"error", reason}}) + "\n");
        }
        return 2;
    }
    platform::writeStandardOutput(printed);
    return verified ? 0 : 1;
}

}  // namespace installer::app
