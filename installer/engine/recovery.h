// What a run does first, once it holds the install lock: it puts back the earlier
// installation that an interrupted install (killed, or cut off by a power failure, during
// its swap or its rollback) left set aside, following that install's journal, and removes
// the staging folders that interrupted runs left behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/engine/installer.h"
#include "installer/engine/journal.h"

namespace installer {

struct Locations;

// The staging folders of earlier runs (".velmora-install-" and a UUID) in the extensions
// folder `extensions`, as paths. Throws the platform's error when it cannot be listed.
std::vector<std::string> stagingFoldersIn(const std::string& extensions);

class Recovery {
  public:
    Recovery(const Locations& at, const InstallOperations& operations);

    // When a journal is there: reports `recovering`, removes every new item the journal's
    // install placed, moves what its backup folder holds back into place, then removes the
    // journal. Every step looks at the disk first, so a recovery that is itself
    // interrupted is simply run again. Touches nothing, and raises the manual-restore
    // InstallFailure naming what is where, when an item is not where the journal says
    // (a link, a foreign item, an earlier item found nowhere). True when there was an
    // interrupted install to put back.
    bool putBackInterruptedInstall(const Progress& progress) const;

    // Removes every staging folder of an earlier run (".velmora-install-" and a UUID) from
    // the extensions folder; none can be in use while the lock is held. Failures to remove
    // one are passed over.
    void removeLeftoverStaging() const;

  private:
    // One installed item as the journal and the disk show it.
    struct Item {
        std::string installed, backedUp;
        JournalItem journal;
        std::optional<platform::ItemIdentity> atInstalled, atBackup;
    };
    Item inspect(const std::string& name, const JournalItem& journal,
                 const std::string& backup) const;
    std::vector<std::string> problemsOf(const Item& item) const;
    void removePlaced(const Item& item) const;
    void restoreEarlier(const Item& item) const;

    const Locations& at_;
    const InstallOperations& operations_;
    InstallJournal journal_;
};

}  // namespace installer
