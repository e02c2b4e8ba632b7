// One call of Installer::install, as a list of steps. Each step either completes or raises;
// what the swap has moved is recorded so that a rollback undoes exactly that, and what it is
// about to move is written to the install journal first, so that a run after an
// interruption can undo it too. The staging folder, once made, is removed on every way out,
// and then the install lock is released.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

#include "installer/engine/execute.h"
#include "installer/engine/installer.h"
#include "installer/engine/journal.h"
#include "installer/engine/locations.h"
#include "installer/engine/recovery.h"
#include "platform/file_lock.h"

namespace installer {

// The private folder the archive is unpacked into; removed with its contents when it goes
// out of scope, errors of the removal ignored.
class StagingFolder {
  public:
    StagingFolder(std::string path, const InstallOperations& operations)
        : path_(std::move(path)), operations_(operations) {}
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

  private:
    std::string path_;
    const InstallOperations& operations_;
};

// One rename of the swap and whether it has happened.
struct SwapMove {
    std::string from, to;
    bool setsAside;  // moves an installed item into the backup folder
    bool done = false;
};

class Transaction {
  public:
    Transaction(const InstallerBuild& build, const InstallOperations& operations,
                InstallChoices choices, const Progress& progress, InstallFacts& facts,
                Locations locations)
        : build_(build),
          operations_(operations),
          choices_(choices),
          progress_(progress),
          facts_(facts),
          at_(std::move(locations)),
          journal_(at_.support, operations),
          recovery_(at_, build, operations) {}

    InstallResult run();
    // Only the proof of the packed release, as run() makes it, in the extensions folder of the
    // locations' home (a private scratch folder) and without lock or Photoshop check.
    void checkPayload();

  private:
    // Preflight and staging: nothing installed is touched, once an interrupted install has
    // been put back.
    void takeLock();
    void checkFreeSpace();
    void checkOneVolume();
    // The staging folder made and the packed files copied into it; a volume that fills up
    // meanwhile is the staging-space InstallFailure.
    void stage();
    void createStaging();
    void copyPackedFiles();
    // The path a helper program runs from: its staged copy, or the system program.
    static const std::string& runnable(const HelperProgram& program, const std::string& copy) {
        return program.bundled() ? copy : program.system;
    }
    // The packed files copied as digested, unpacked, the staged release and its helper proven.
    void proveStagedRelease();
    void unpack();
    void verifyStagedRelease();
    // Refuses a staged release whose inventory lacks a file the panel's helper requires.
    void requireRuntimeFiles();
    void verifyStagedHelper();
    // The swap: reads until the backup folder is made, then moves.
    void refuseWhilePhotoshopRuns();
    void refuseLinkedInstallation();
    // Starts the whole check of an installed release while the new one is unpacked and proven,
    // when both its panel and its envelope are there; only `checkInstalledRelease` reads its
    // verdict, at its own turn, so that every refusal before it comes first as ever.
    void startInstalledCheck();
    void checkInstalledRelease();
    // The report of an authentic installed release: never a downgrade, and the same version
    // only with this release's helper interface.
    void acceptEarlier(const std::string& report);
    // An installed release no trusted key proves: refused, unless the person running the
    // install chose to set it aside.
    void acceptUnverified();
    // Refuses an installed version newer than this installer's; its order to ours otherwise.
    std::weak_ordering refuseDowngrade(const std::string& installedVersion) const;
    void prepareBackup();
    void swap();
    std::vector<SwapMove> plannedMoves() const;
    JournalRecord journalRecord() const;
    // Flushes the moves made, then removes the journal: the transaction has ended.
    void endJournal();
    // Ends the journal of a swap proven in place; what fails then is the warning returned.
    std::optional<std::string> endProvenSwap();
    [[noreturn]] void rollBack(const std::vector<SwapMove>& moves);
    void report(const char* text) const {
        if (progress_) progress_(text);
    }
    // The verifier's report on a release; with `requireTeam`, a customer build requires its
    // channel and team of it.
    std::string runVerifier(const std::string& envelope, const std::string& root,
                            bool requireTeam = false);
    bool somethingToBackUp() const { return panelPresent_ || envelopePresent_; }

    const InstallerBuild& build_;
    const InstallOperations& operations_;
    const InstallChoices choices_;
    const Progress& progress_;
    InstallFacts& facts_;
    const Locations at_;
    const InstallJournal journal_;
    const Recovery recovery_;
    std::optional<platform::HeldLock> lock_;
    // Declared after the lock, so that it is removed before the lock is released.
    std::optional<StagingFolder> staging_;
    // Declared after the staging folder, so that a check still running on a way out is killed
    // before the verifier copy in it is removed.
    std::optional<Judgement> installedCheck_;
    bool panelPresent_ = false;
    bool envelopePresent_ = false;
    EarlierCheck earlier_ = EarlierCheck::none;
    std::optional<std::string> earlierReason_;
    std::string backupName_, backup_;
};

}  // namespace installer
