#include "installer/engine/recovery.h"

#include <exception>
#include <string_view>

#include "installer/engine/install_failure.h"
#include "installer/engine/manual_restore.h"
#include "installer/engine/messages.h"
#include "installer/engine/transaction.h"

namespace installer {
namespace {

constexpr std::string_view kStagingPrefix = ".velmora-install-";

// The prefix, then a UUID in its canonical upper-case form: 8-4-4-4-12 hexadecimal digits.
bool isStagingName(std::string_view name) {
    if (!name.starts_with(kStagingPrefix)) return false;
    std::string_view uuid = name.substr(kStagingPrefix.size());
    if (uuid.size() != 36) return false;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = uuid[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

}  // namespace

Recovery::Recovery(const Locations& at, const InstallOperations& operations)
    : at_(at), operations_(operations), journal_(at.support, operations) {}

Recovery::Item Recovery::inspect(const std::string& name, const JournalItem& journal,
                                 const std::string& backup) const {
    std::string installed = platform::joinPath(at_.extensions, name);
    std::string backedUp = platform::joinPath(backup, name);
    return {installed, backedUp, journal, platform::identityNoFollow(installed),
            platform::identityNoFollow(backedUp)};
}

// What stands in the way of putting this item back, as sentences for the user.
std::vector<std::string> Recovery::problemsOf(const Item& item) const {
    const JournalItem& journal = item.journal;
    if (item.atInstalled && item.atInstalled != journal.placed &&
        item.atInstalled != journal.earlier) {
        return {messages::kStrangerStart + item.installed + messages::kStrangerEnd};
    }
    if (!journal.earlier || item.atInstalled == journal.earlier) return {};
    if (item.atBackup != journal.earlier) {
        return {messages::kEarlierNowhereStart + item.installed + messages::kEarlierNowhereBetween +
                item.backedUp + messages::kEarlierNowhereEnd};
    }
    return {};
}

void Recovery::removePlaced(const Item& item) const {
    if (item.atInstalled == item.journal.placed) operations_.remove(item.installed);
}

void Recovery::restoreEarlier(const Item& item) const {
    if (item.journal.earlier && item.atInstalled != item.journal.earlier) {
        operations_.move(item.backedUp, item.installed);
    }
}

bool Recovery::putBackInterruptedInstall(const Progress& progress) const {
    journal_.discardUnfinishedWrite();
    if (!journal_.present()) return false;
    if (progress) progress(messages::kRecovering);
    JournalRecord record = journal_.read();
    std::string backup = platform::joinPath(at_.support, "Backups/" + record.backup);
    const Item panel = inspect("VelmoraPanel", record.panel, backup);
    const Item manifest = inspect("VelmoraPanel.release.json", record.manifest, backup);
    std::vector<std::string> problems = problemsOf(panel);
    for (std::string& problem : problemsOf(manifest)) problems.push_back(std::move(problem));
    if (!problems.empty()) {
        std::vector<std::string> placed;
        for (const Item* item : {&panel, &manifest}) {
            if (item->atInstalled == item->journal.placed) placed.push_back(item->installed);
        }
        reject(manualRestoreMessage(backup, placed, problems));
    }
    // The same order as a rollback: the new manifest, the new panel, then the earlier ones.
    removePlaced(manifest);
    removePlaced(panel);
    restoreEarlier(panel);
    restoreEarlier(manifest);
    operations_.syncFolder(at_.extensions);
    if (platform::identityNoFollow(backup)) operations_.syncFolder(backup);
    journal_.remove();
    return true;
}

std::vector<std::string> stagingFoldersIn(const std::string& extensions) {
    std::vector<std::string> found;
    for (const std::string& name : platform::entryNames(extensions)) {
        if (isStagingName(name)) found.push_back(platform::joinPath(extensions, name));
    }
    return found;
}

void Recovery::removeLeftoverStaging() const {
    for (const std::string& folder : stagingFoldersIn(at_.extensions)) {
        try {
            operations_.remove(folder);
        } catch (const std::exception&) {
            // Left for a later run; it does not stand in this one's way.
        }
    }
}

}  // namespace installer
