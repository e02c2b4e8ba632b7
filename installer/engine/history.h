// The installer's history: one line of JSON for every run, window or unattended, in
// "history.jsonl" in the support folder, so that support staff can see what happened on a
// customer's machine (velmora-installer --status shows the last ten). The file is the user's
// own (0600), never reached through a link, and bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct HistoryEntry {
    std::string time;        // UTC, "2026-12-17T10:00:00Z"
    std::string release;     // the release this installer installs
    std::string mode;        // "window" or "unattended"
    std::string outcome;     // "installed", "refused" or "failed"
    bool recovered = false;  // the run first put back an install that had been interrupted
    // The backup folder into which that recovery set aside what stood in the earlier
    // installation's way, when it did.
    std::optional<std::string> recoveryBackup;
    std::string message;                 // the whole message the user saw
    std::optional<std::string> earlier;  // the version of the release installed before
    std::optional<std::string> backup;   // the backup folder the run made
    // The earlier installation did not verify (damaged, or proven by no trusted key and
    // replaced on request) and was set aside into the backup folder; the verifier's reason.
    bool repaired = false;
    std::optional<std::string> repairReason;
    std::int64_t durationMs = 0;
    bool operator==(const HistoryEntry&) const = default;
};

// Past this size the history keeps only its newest half.
inline constexpr std::size_t kHistoryLimit = 1024 * 1024;

// The format of the lines this installer writes, their member "format_version". Members are
// only ever added: a line of format 1 (written before the member existed, which it lacks) may
// also lack "repaired", "repair_reason" and "recovery_backup", which format 2 requires.
inline constexpr int kHistoryFormat = 2;

// One line of JSON, members sorted, without its line feed. Throws nlohmann::json::type_error
// for a text that is not valid UTF-8.
std::string encodeHistoryEntry(const HistoryEntry& entry);
// nullopt for a line that is not an entry of format 1 or later: a member its format requires
// missing or of another type. The members added after a line's format read as none; a line of
// a later format reads by the members this installer knows.
std::optional<HistoryEntry> decodeHistoryEntry(std::string_view line);

// The history file of the user whose home folder is `home`.
std::string historyFile(const std::string& home);

// Appends `entry` as one whole line to the history of `home`, making the support folder when
// it is missing. The line goes in with one append, so lines of two runs never mix. When the
// install lock is free, the run takes it and, the file being past kHistoryLimit, keeps only
// its newest half: the lines that start in its last kHistoryLimit / 2 bytes, written under a
// temporary name and renamed over the history. Throws the platform's errors, and
// std::system_error with EINVAL when the history is not a regular file of this user's.
void appendHistory(const std::string& home, const HistoryEntry& entry);

// The last `count` lines of the history of `home`, oldest first; none when there is no
// history. Reads no more than kHistoryLimit bytes from its end, and refuses what appendHistory
// would refuse.
std::vector<std::string> lastHistoryLines(const std::string& home, std::size_t count);

}  // namespace installer
