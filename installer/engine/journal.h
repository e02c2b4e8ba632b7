// The install journal: what the swap writes into the support folder before its first move,
// and removes once the transaction has ended, so that a run after an interruption (a kill,
// a power cut) knows what to put back. The file "install.journal" is read by later
// installers too: its format is versioned (see the installer's README).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "installer/engine/operations.h"
#include "platform/files.h"

namespace installer {

// One installed item (the panel folder or the release envelope) during a swap.
struct JournalItem {
    // The earlier item, about to be set aside into the backup folder; none when there was
    // nothing installed under its name.
    std::optional<platform::ItemIdentity> earlier;
    // The new item from the staging folder, about to be moved into its place.
    platform::ItemIdentity placed;
    bool operator==(const JournalItem&) const = default;
};

struct JournalRecord {
    std::string backup;  // the backup folder's name under kBackupsFolder
    JournalItem panel, envelope;
    bool operator==(const JournalRecord&) const = default;
};

// The journal as written: one line of JSON.
std::string encodeJournal(const JournalRecord& record);
// nullopt unless `text` is a journal of the version this installer writes, with a backup
// name that stays inside kBackupsFolder.
std::optional<JournalRecord> decodeJournal(std::string_view text);

// The journal file of one support folder; every change goes through the operations.
class InstallJournal {
  public:
    InstallJournal(const std::string& support, const InstallOperations& operations);

    // Something stands at the journal's name: an install was interrupted.
    bool present() const;
    // The journal's record; raises the unreadable-journal InstallFailure for a file that
    // is not a journal this installer reads.
    JournalRecord read() const;
    // Writes the record under a temporary name, flushed, renames it into place and flushes
    // the support folder: the journal is either absent or whole, even after a power cut.
    void write(const JournalRecord& record) const;
    // Removes the journal and flushes the support folder.
    void remove() const;
    // Removes a temporary file left by a write that was interrupted before its rename, when
    // no move of the swap had happened yet.
    void discardUnfinishedWrite() const;

    const std::string& path() const { return path_; }

  private:
    std::string support_, path_, temporary_;
    const InstallOperations& operations_;
};

}  // namespace installer
