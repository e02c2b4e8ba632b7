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

// `value` / `unit` with one decimal, a comma before it as Vietnamese writes numbers.
std::string decimal(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", value, unit);
    std::string written = text;
    if (std::size_t point = written.find('.'); point != std::string::npos) written[point] = ',';
    return written;
}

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

std::string installedLine(const std::optional<InstalledCheck>& installed) {
    if (!installed) return std::string(words::kInstalled) + words::kNothingInstalled;
    std::string line = words::kInstalled + installed->version.value_or(words::kVersionUnreadable);
    std::vector<std::string> notes;
    if (installed->channel) notes.push_back(words::kChannel + *installed->channel);
    if (!installed->verified) {
        notes.push_back(installed->authentic ? words::kDamaged : words::kUnchecked);
    }
    if (!notes.empty()) {
        line += " (" + notes[0];
        for (std::size_t i = 1; i < notes.size(); ++i) line += ", " + notes[i];
        line += ")";
    }
    if (installed->verified) return line + words::kVerified;
    return line + words::kNotVerified + oneLine(installed->reason);
}

std::string backupLine(const BackupFolder& backup) {
    std::string version =
        backup.version ? words::kBackupVersion + *backup.version + " (" + words::kUnchecked + ")"
                       : words::kVersionUnreadable;
    return words::kBackup + backup.path + ": " + version + ", " + size(backup.bytes) + ".";
}

const char* outcomeWord(const std::string& outcome) {
    if (outcome == "installed") return words::kOutcomeInstalled;
    if (outcome == "refused") return words::kOutcomeRefused;
    return words::kOutcomeFailed;
}

std::string historyLine(const std::string& line) {
    std::optional<HistoryEntry> entry = decodeHistoryEntry(line);
    if (!entry) return words::kHistoryUnreadableLine;
    std::string text = words::kHistory + entry->time + " · " + entry->release + " · " +
                       (entry->mode == "window" ? words::kWindow : words::kUnattended) + " · " +
                       outcomeWord(entry->outcome);
    if (entry->recovered) text += std::string(" · ") + words::kRecovered;
    if (entry->recoveryBackup) {
        text += std::string(" · ") + words::kRecoveryBackup + *entry->recoveryBackup;
    }
    text += " · " + decimal(entry->durationMs / 1000.0, words::kSeconds);
    if (entry->earlier) text += std::string(" · ") + words::kEarlier + *entry->earlier;
    if (entry->backup) text += std::string(" · ") + words::kBackupMade + *entry->backup;
    if (entry->repaired) {
        text += std::string(" · ") + words::kRepaired + oneLine(entry->repairReason.value_or(""));
    }
    return text + " · “" + oneLine(entry->message) + "”";
}

std::vector<std::string> historyLines(const InstallationStatus& status) {
    if (status.historyProblem) return {words::kHistoryUnreadable + *status.historyProblem};
    if (status.history.empty()) return {words::kNoHistory};
    std::vector<std::string> lines;
    for (const std::string& line : status.history) lines.push_back(historyLine(line));
    return lines;
}

platform::Json installedJson(const std::optional<InstalledCheck>& installed) {
    if (!installed) return nullptr;
    return {{"panel", installed->panel},
            {"manifest", installed->manifest},
            {"verified", installed->verified},
            {"authentic", installed->authentic},
            {"version", platform::textOrNull(installed->version)},
            {"channel", platform::textOrNull(installed->channel)},
            {"reason",
             installed->verified ? platform::Json(nullptr) : platform::Json(installed->reason)}};
}

platform::Json historyJson(const std::vector<std::string>& lines) {
    platform::Json entries = platform::Json::array();
    for (const std::string& line : lines) {
        entries.push_back(decodeHistoryEntry(line) ? platform::parseJsonDocument(line)
                                                   : platform::Json{{"unreadable", line}});
    }
    return entries;
}

}  // namespace

StatusReport gatherReport(const Seams& seams, const InstallerBuild& build) {
    std::string resources = resourcesFolder(seams);
    std::string home = seams.home();
    return {build.releaseVersion, build.channel, gatherStatus(build, resources, home),
            photoshop2026Installed(seams.searchRoots(home)),
            photoshopRunning(seams.runningProcesses())};
}

std::string statusText(const StatusReport& report) {
    const InstallationStatus& status = report.installation;
    std::vector<std::string> lines{
        words::kInstaller + report.release + " (" + words::kChannel + report.channel + ").",
        installedLine(status.installed),
        report.photoshop ? words::kPhotoshopFound + *report.photoshop + "."
                         : words::kPhotoshopNotFound,
        report.photoshopRunning ? words::kPhotoshopRunning : words::kPhotoshopNotRunning,
        words::kFreeSpace + size(status.freeBytes) + words::kSpaceNeeded + size(kFreeSpaceFloor) +
            (status.freeBytes > kFreeSpaceFloor ? words::kEnough : words::kNotEnough),
    };
    if (status.backups.empty()) lines.push_back(words::kNoBackup);
    for (const BackupFolder& backup : status.backups) lines.push_back(backupLine(backup));
    for (const std::string& folder : status.leftoverStaging) {
        lines.push_back(words::kLeftoverStaging + folder + ".");
    }
    if (status.unfinishedJournal) {
        lines.push_back(words::kUnfinishedJournal + *status.unfinishedJournal + ".");
    }
    for (std::string& line : historyLines(status)) lines.push_back(std::move(line));
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string statusJson(const StatusReport& report) {
    const InstallationStatus& status = report.installation;
    platform::Json backups = platform::Json::array();
    for (const BackupFolder& backup : status.backups) {
        backups.push_back({{"path", backup.path},
                           {"version", platform::textOrNull(backup.version)},
                           {"version_checked", false},
                           {"bytes", backup.bytes}});
    }
    platform::Json object{
        {"installer", {{"release", report.release}, {"channel", report.channel}}},
        {"installed", installedJson(status.installed)},
        {"photoshop",
         {{"found", platform::textOrNull(report.photoshop)}, {"running", report.photoshopRunning}}},
        {"free_space",
         {{"path", status.extensions},
          {"bytes", status.freeBytes},
          {"needed_more_than", kFreeSpaceFloor},
          {"enough", status.freeBytes > kFreeSpaceFloor}}},
        {"backups", backups},
        {"leftover_staging", status.leftoverStaging},
        {"unfinished_journal", platform::textOrNull(status.unfinishedJournal)},
        {"history", historyJson(status.history)},
        {"history_problem", platform::textOrNull(status.historyProblem)},
    };
    return platform::writeJson(object) + "\n";
}

int runStatus(const Seams& seams, const InstallerBuild& build, bool json) {
    std::string printed;
    bool verified = false;
    try {
        StatusReport report = gatherReport(seams, build);
        printed = json ? statusJson(report) : statusText(report);
        verified = report.installation.installed && report.installation.installed->verified;
    } catch (...) {
        platform::writeStandardError(words::kUnavailable + currentFailure() + "\n");
        return 2;
    }
    platform::writeStandardOutput(printed);
    return verified ? 0 : 1;
}

}  // namespace installer::app
