/*
 * Chooses the wording from what the disk holds when the message is built, so a backup folder is
 * named only if there is something in it to restore. Both messages share the sentence about
 * keeping the backups.
 */
#include "installer/engine/manual_restore.h"

#include <optional>
#include <system_error>

#include "installer/engine/messages.h"
#include "platform/files.h"

namespace installer {
namespace {

bool holdsSomething(const std::string& folder) {
    // A folder that yields no listing counts as holding nothing.
    std::optional<platform::FolderListing> listing = platform::FolderListing::open(folder);
    return listing && listing->next() != nullptr;
}

// Whether a folder in `backups` holds something; a listing that fails part way may have
// hidden one, so that counts as yes.
bool backupExists(const std::string& backups) {
    std::optional<platform::FolderListing> listing = platform::FolderListing::open(backups);
    if (!listing) return false;
    try {
        while (const dirent* entry = listing->next()) {
            // Looks one level further down: a backup folder that exists but is empty does not
            // count, as it has nothing to keep.
            if (holdsSomething(platform::joinPath(backups, entry->d_name))) return true;
        }
        return false;
    } catch (const std::system_error&) {
        return true;
    }
}

std::string keepingBackups(std::string message) {
    return message + " " + messages::kKeepBackups;
}

// The separator goes before each part once the text has begun: "/a" and "/b" with ", " give "/a,
// /b".
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

std::string manualRestoreMessage(const std::string& backup,
                                 const std::vector<std::string>& leftInPlace,
                                 const std::vector<std::string>& details) {
    std::string message = messages::kManualRestore;
    // A backup with contents takes precedence, and the paths in leftInPlace are then not
    // mentioned. With neither, the general sentence set above stands.
    if (holdsSomething(backup)) {
        message =
            keepingBackups(messages::kManualRestoreStart + backup + messages::kManualRestoreEnd);
    } else if (!leftInPlace.empty()) {
        message =
            messages::kLeftInPlaceStart + joined(leftInPlace, ", ") + messages::kLeftInPlaceEnd;
    }
    for (const std::string& detail : details) message += " " + detail;
    return message;
}

std::string unreadableJournalMessage(const std::string& journal, const std::string& backups) {
    std::string message =
        messages::kJournalUnreadableStart + journal + messages::kJournalUnreadableEnd;
    return backupExists(backups) ? keepingBackups(message) : message;
}

}  // namespace installer
