#include "installer/engine/history.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "installer/engine/ensure_directory.h"
#include "installer/engine/support_folder.h"
#include "platform/file_lock.h"
#include "platform/json.h"
#include "platform/move.h"
#include "platform/new_files.h"
#include "platform/remove_tree.h"
#include "platform/system_errors.h"

namespace installer {
namespace {

constexpr mode_t kHistoryMode = 0600;

// A member that is a text, or null standing for none; nullopt for anything else.
std::optional<std::optional<std::string>> optionalText(const platform::Json& object,
                                                       const char* name) {
    auto member = object.find(name);
    if (member == object.end()) return std::nullopt;
    if (member->is_null()) return std::optional<std::string>();
    if (!member->is_string()) return std::nullopt;
    return std::optional<std::string>(member->get<std::string>());
}

// The install lock when no other run holds it.
std::optional<platform::HeldLock> lockIfFree(const std::string& support) {
    platform::Descriptor file = platform::openLockFile(lockFileOf(support));
    if (!file || platform::tryLockExclusive(file) != platform::LockAttempt::acquired) {
        return std::nullopt;
    }
    return std::optional<platform::HeldLock>(std::in_place, std::move(file));
}

// The history file opened for reading, checked as appendHistory checks it; nullopt when there
// is none.
std::optional<platform::Descriptor> openForReading(const std::string& path) {
    if (!platform::attributesIfPresent(path)) return std::nullopt;
    std::optional<platform::Descriptor> file = platform::openRegularFile(path);
    if (!file || platform::attributesOf(*file, path).st_uid != ::geteuid()) {
        errno = EINVAL;
        platform::throwErrno(path);
    }
    return file;
}

// The end of `file` from `offset`: at most kHistoryLimit bytes.
std::string tail(const platform::Descriptor& file, const std::string& path, off_t offset) {
    if (::lseek(file.get(), offset, SEEK_SET) < 0) platform::throwErrno(path);
    return platform::readUpTo(file, kHistoryLimit, path);
}

// Keeps the lines of the history that start in its last kHistoryLimit / 2 bytes; a line
// that started earlier goes whole. Runs under the install lock.
void keepNewestHalf(const std::string& path, off_t size) {
    std::optional<platform::Descriptor> file = openForReading(path);
    if (!file) return;
    std::string newest = tail(*file, path, size - off_t(kHistoryLimit / 2));
    std::size_t firstWhole = newest.find('\n');
    newest.erase(0, firstWhole == std::string::npos ? newest.size() : firstWhole + 1);
    std::string temporary = path + ".new";
    // A temporary file of an earlier rewrite that never reached its rename.
    if (platform::attributesIfPresent(temporary)) {
        platform::removeTree(temporary);
    }
    platform::writeNewFileDurably(temporary, newest, kHistoryMode);
    platform::replaceWith(temporary, path);
}

// The format a line was written in: 1 when it names none; nullopt for a member that is not an
// integer of 2 or more.
std::optional<std::int64_t> formatOf(const platform::Json& object) {
    auto format = object.find("format_version");
    if (format == object.end()) return 1;
    if (!format->is_number_integer() || format->get<std::int64_t>() < 2) return std::nullopt;
    return format->get<std::int64_t>();
}

// A text member that lines of format 1 may lack (`mayLack`), absent meaning none: a text or
// null; nullopt for anything else, or when it is required and absent.
std::optional<std::optional<std::string>> laterText(const platform::Json& object, const char* name,
                                                    bool mayLack) {
    if (mayLack && !object.contains(name)) return std::optional<std::string>();
    return optionalText(object, name);
}

// The members format 2 added. Absent from a line of format 1 they mean no repair and nothing
// set aside by a recovery; some lines of format 1 hold them, written before the format had a
// number.
std::optional<HistoryEntry> decodeFormat2(const platform::Json& object, HistoryEntry& entry) {
    std::optional<std::int64_t> format = formatOf(object);
    if (!format) return std::nullopt;
    bool mayLack = *format < 2;
    auto repaired = object.find("repaired");
    if (repaired == object.end() ? !mayLack : !repaired->is_boolean()) return std::nullopt;
    std::optional<std::optional<std::string>> reason = laterText(object, "repair_reason", mayLack);
    std::optional<std::optional<std::string>> aside = laterText(object, "recovery_backup", mayLack);
    if (!reason || !aside) return std::nullopt;
    entry.repaired = repaired != object.end() && repaired->get<bool>();
    entry.repairReason = *reason;
    entry.recoveryBackup = *aside;
    return entry;
}

}  // namespace

std::string encodeHistoryEntry(const HistoryEntry& entry) {
    return platform::writeJson({
        {"format_version", kHistoryFormat},
        {"time", entry.time},
        {"release", entry.release},
        {"mode", entry.mode},
        {"outcome", entry.outcome},
        {"recovered", entry.recovered},
        {"recovery_backup", platform::textOrNull(entry.recoveryBackup)},
        {"message", entry.message},
        {"earlier", platform::textOrNull(entry.earlier)},
        {"backup", platform::textOrNull(entry.backup)},
        {"repaired", entry.repaired},
        {"repair_reason", platform::textOrNull(entry.repairReason)},
        {"duration_ms", entry.durationMs},
    });
}

std::optional<HistoryEntry> decodeHistoryEntry(std::string_view line) {
    std::optional<platform::Json> parsed = platform::parseJsonObject(line);
    if (!parsed) return std::nullopt;
    const platform::Json& object = *parsed;
    HistoryEntry entry;
    for (auto [name, text] : {std::pair{"time", &entry.time},
                              {"release", &entry.release},
                              {"mode", &entry.mode},
                              {"outcome", &entry.outcome},
                              {"message", &entry.message}}) {
        auto member = object.find(name);
        if (member == object.end() || !member->is_string()) return std::nullopt;
        *text = member->get<std::string>();
    }
    auto recovered = object.find("recovered");
    auto duration = object.find("duration_ms");
    std::optional<std::optional<std::string>> earlier = optionalText(object, "earlier");
    std::optional<std::optional<std::string>> backup = optionalText(object, "backup");
    if (recovered == object.end() || !recovered->is_boolean() || duration == object.end() ||
        !duration->is_number_integer() || !earlier || !backup) {
        return std::nullopt;
    }
    entry.recovered = recovered->get<bool>();
    entry.durationMs = duration->get<std::int64_t>();
    entry.earlier = *earlier;
    entry.backup = *backup;
    return decodeFormat2(object, entry);
}

std::string historyFile(const std::string& home) {
    return platform::joinPath(supportFolderOf(home), "history.jsonl");
}

void appendHistory(const std::string& home, const HistoryEntry& entry) {
    std::string line = encodeHistoryEntry(entry) + "\n";
    std::string support = supportFolderOf(home);
    ensureDirectory(support);
    std::optional<platform::HeldLock> lock = lockIfFree(support);
    std::string path = historyFile(home);
    platform::Descriptor file = platform::openOwnFileForAppending(path, kHistoryMode);
    if (!platform::writeWhole(file.get(), line)) platform::throwErrno(path);
    off_t size = platform::attributesOf(file, path).st_size;
    if (lock && size > off_t(kHistoryLimit)) keepNewestHalf(path, size);
}

std::vector<std::string> lastHistoryLines(const std::string& home, std::size_t count) {
    std::string path = historyFile(home);
    std::optional<platform::Descriptor> file = openForReading(path);
    if (!file) return {};
    off_t size = platform::attributesOf(*file, path).st_size;
    std::string text = tail(*file, path, std::max<off_t>(0, size - off_t(kHistoryLimit)));
    std::vector<std::string> lines;
    std::size_t end = text.size();
    if (end > 0 && text[end - 1] == '\n') --end;
    while (end > 0 && lines.size() < count) {
        std::size_t start = text.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        lines.insert(lines.begin(), text.substr(start, end - start));
        end = start == 0 ? 0 : start - 1;
    }
    return lines;
}

}  // namespace installer
