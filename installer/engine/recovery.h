// What a run does first, once it holds the install lock: it ends an install that was
// interrupted (killed, or cut off by a power failure, during its swap or its rollback) from
// what is on the disk, and removes the staging folders that interrupted runs left behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/engine/installer.h"
#include "installer/engine/journal.h"
#include "installer/engine/locations.h"
#include "installer/engine/move_check.h"
#include "installer/engine/pinned_files.h"

namespace installer {

// What ending an interrupted install does, decided from the disk without changing it.
struct RecoveryPlan {
    std::string backup;  // the journal's backup folder
    // The release in place verifies whole: the install is finished, only the journal goes.
    bool verifiesInPlace = false;
    // Otherwise the installed items (kPanelFolder, kEnvelopeFile) that stand where an earlier
    // item found in `backup` goes, set aside into the new backup folder `aside`; then those
    // earlier items, moved back into place. Each list in the order its moves are made.
    std::vector<std::string> setAside, putBack;
    std::string aside;  // made only when something is set aside
};

// The staging folders of earlier runs (".velmora-install-" and a UUID) in the extensions
// folder `extensions`, as paths. Throws the platform's error when it cannot be listed.
std::vector<std::string> stagingFoldersIn(const std::string& extensions);

class Recovery {
  public:
    Recovery(const Locations& at, const InstallerBuild& build, const InstallOperations& operations);

    // When a journal is there: reports `recovering` and ends the interrupted install from
    // what is on the disk. A panel and envelope in place that the packed verifier accepts are
    // a finished install. Otherwise each earlier item found in the journal's backup folder
    // moves back into place, what stands there being first set aside into a new backup folder
    // (named in `facts.recoveryBackup` once made); an item not in the backup folder is left as
    // it is. Then the journal goes and `facts.recovered` is set. Nothing is ever removed but
    // the journal, and the journal's identities decide nothing. Before changing anything it
    // raises the tampering InstallFailure for a verifier that is not the pinned one, the
    // manual-restore one naming each symbolic link at an installed location or in the backup
    // folder, and the blocked-recovery one, naming the path and the system's reason, when a
    // move it needs cannot be made. Each step looks at the disk first, so a recovery that is
    // itself interrupted is simply run again.
    void putBackInterruptedInstall(const Progress& progress, InstallFacts& facts) const;

    // What putBackInterruptedInstall will do with the journal that is there, changing
    // nothing; it raises what that would raise before its first change.
    RecoveryPlan plan() const;

    // Removes every staging folder of an earlier run (".velmora-install-" and a UUID) from
    // the extensions folder; none can be in use while the lock is held. Failures to remove
    // one are passed over.
    void removeLeftoverStaging() const;

  private:
    void refuseLinks(const std::string& backup) const;
    bool releaseVerifiesInPlace(const PinnedVerifier& verifier) const;
    void planPuttingBack(RecoveryPlan& plan) const;
    std::vector<PlannedMove> moves(const RecoveryPlan& plan) const;
    void carryOut(const RecoveryPlan& plan, InstallFacts& facts) const;

    const Locations& at_;
    const InstallerBuild& build_;
    const InstallOperations& operations_;
    InstallJournal journal_;
};

}  // namespace installer
