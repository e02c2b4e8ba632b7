/*
 * Carries out an install from the first folder check to the final result, and can also prove a
 * packed release without installing it. The entry points build a Transaction on the stack and make
 * one call on it, so a return and an exception alike release its lock, staging folder and running
 * check. The steps take no arguments: they share their findings through the transaction's fields,
 * which makes their order part of the contract.
 */
#include "installer/engine/transaction.h"

#include "format/release_format.h"
#include "installer/engine/ensure_directory.h"
#include "installer/engine/execute.h"
#include "installer/engine/messages.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system_errors.h"

namespace installer {

StagingFolder::~StagingFolder() {
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        operations_.remove(path_);
    } catch (...) {
        // A staging folder that cannot be removed stays; the install's outcome stands.
    }
}

InstallResult Transaction::run() {
    ensureDirectory(at_.extensions, operations_.createFolder);
    ensureDirectory(at_.support, operations_.createFolder);
    // Recovery moves and removes files, so it waits for the lock; otherwise it could disturb
    // another run's swap.
    takeLock();
    recovery_.putBackInterruptedInstall(progress_, facts_);
    recovery_.removeLeftoverStaging();
    checkFreeSpace();
    checkOneVolume();
    report(messages::kChecking);
    proveStagedRelease();
    refuseWhilePhotoshopRuns();
    refuseLinkedInstallation();
    checkInstalledRelease();
    prepareBackup();
    report(messages::kSwapping);
    swap();
    // The new release is in place by now, so a failure here becomes text in the result instead of
    // an exception.
    std::optional<std::string> warning = endProvenSwap();
    return {somethingToBackUp() ? std::optional(backup_) : std::nullopt, at_.installedPanel,
            earlier_, earlierReason_, warning};
}

void Transaction::checkPayload() {
    ensureDirectory(at_.extensions, operations_.createFolder);
    proveStagedRelease();
}

std::string Transaction::runVerifier(const std::string& envelope, const std::string& root,
                                     bool requireTeam) {
    // An empty team drops the channel requirement as well, even when requireTeam is true.
    if (!requireTeam || build_.team.empty()) return execute(at_.verifierCopy, {envelope, root});
    return execute(at_.verifierCopy, {envelope, root, "--require-channel", build_.channel,
                                      "--require-team", build_.team});
}

InstallResult Installer::install(const std::string& resources, const std::string& home,
                                 const Progress& progress) const {
    InstallFacts facts;
    return install(resources, home, progress, facts);
}

InstallResult Installer::install(const std::string& resources, const std::string& home,
                                 const Progress& progress, InstallFacts& facts) const {
    Transaction transaction(build_, operations_, choices_, progress, facts,
                            Locations(resources, home));
    return transaction.run();
}

// The scratch folder stands for a home folder whose extensions folder the check makes; its
// real path, since the folder chain to a staging folder must hold no link.
void Installer::checkPayload(const std::string& resources) const {
    // Declared before the transaction, so it outlives the staging folder made inside it.
    platform::TemporaryFolder scratch;
    std::optional<std::string> home = platform::realPath(scratch.path());
    if (!home) platform::throwErrno(scratch.path());
    InstallFacts facts;
    // An empty callback makes report() do nothing; it is a named variable because the transaction
    // keeps a reference to it.
    const Progress silent;
    Transaction transaction(build_, operations_, choices_, silent, facts,
                            Locations(resources, *home));
    transaction.checkPayload();
}

}  // namespace installer
