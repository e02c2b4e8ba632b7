// The swap: re-checks the machine and the installed release, backs the installed release up,
// moves the new one into place by renames, proves it there, and on failure puts the earlier
// installation back.
#include <sys/stat.h>

#include <exception>
#include <system_error>
#include <utility>

#include "installer/engine/ensure_directory.h"
#include "installer/engine/execute.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/installation_status.h"
#include "installer/engine/manual_restore.h"
#include "installer/engine/messages.h"
#include "installer/engine/photoshop_name.h"
#include "installer/engine/support_folder.h"
#include "installer/engine/transaction.h"
#include "installer/engine/verifier_report.h"
#include "platform/files.h"
#include "platform/version_order.h"

namespace installer {
namespace {

// Something is there, following links: a dangling link reads as nothing.
bool exists(const std::string& path) {
    return platform::attributesIfPresent(path, platform::Links::followed).has_value();
}

}  // namespace

void Transaction::refuseWhilePhotoshopRuns() {
    for (const platform::RunningProcess& process : operations_.runningProcesses()) {
        if (namesPhotoshop(process.identifier)) reject(messages::kPhotoshopOpenedDuringInstall);
    }
}

void Transaction::refuseLinkedInstallation() {
    for (const std::string& path : {at_.installedPanel, at_.installedEnvelope}) {
        if (exists(path) && S_ISLNK(platform::statNoFollow(path).st_mode)) {
            reject(messages::kUnsafeInstalledPath);
        }
    }
}

// The verifier copy has matched its digest once the packed files are staged; it reads the
// installed release on the cores the single-threaded unpacking leaves idle. A verifier that
// cannot be started here is run again at the check's turn, which raises its failure there.
void Transaction::startInstalledCheck() {
    if (!exists(at_.installedPanel) || !exists(at_.installedEnvelope)) return;
    try {
        installedCheck_.emplace(
            startJudgingInstalled(at_.verifierCopy, at_.installedEnvelope, at_.installedPanel));
    } catch (const std::system_error&) {
        // Left to the check's turn.
    }
}

// An installed panel without its envelope is replaced unchecked. An installed release is
// proven whole first; one that is not is told apart by its envelope alone: authentic but with
// files that differ (damaged: set aside and replaced, like any earlier release), or proven by
// no trusted key (refused unless the person installing chose to set it aside). Releases signed
// with a previous release key count as authentic here; the verifier's exit status alone
// decides, never its words. The whole check is the one started beside the unpacking, when
// there was one.
void Transaction::checkInstalledRelease() {
    std::optional<Judgement> started = std::exchange(installedCheck_, std::nullopt);
    panelPresent_ = exists(at_.installedPanel);
    envelopePresent_ = exists(at_.installedEnvelope);
    if (!envelopePresent_) return;
    if (!panelPresent_) {
        if (!choices_.replaceUnverified) reject(messages::kPanelMissing);
        return acceptUnverified();
    }
    Verdict whole =
        started ? started->verdict()
                : judgeInstalled(at_.verifierCopy, at_.installedEnvelope, at_.installedPanel);
    if (whole.passed) {
        earlier_ = EarlierCheck::verified;
        return acceptEarlier(whole.output);
    }
    earlierReason_ = whole.reason;
    Verdict envelope = judgeInstalledEnvelope(at_.verifierCopy, at_.installedEnvelope);
    if (!envelope.passed) return acceptUnverified();
    earlier_ = EarlierCheck::damaged;
    acceptEarlier(envelope.output);
}

void Transaction::acceptEarlier(const std::string& output) {
    platform::Json report = parseReport(output);
    if (!report.is_object() || !isTrue(report, "ok") || !isText(report, "version")) {
        reject(messages::kInstalledUnverified);
    }
    facts_.earlierVersion = report["version"].get<std::string>();
    std::weak_ordering order = refuseDowngrade(*facts_.earlierVersion);
    if (order == 0 && !hasInteger(report, "helper_abi", build_.helperAbi)) {
        reject(messages::kHelperInterface);
    }
}

// The version the envelope names is read without any proof, yet a newer one is still never
// replaced: the installer does not downgrade even on request.
void Transaction::acceptUnverified() {
    if (!choices_.replaceUnverified) reject(messages::kInstalledNotAuthentic);
    std::optional<std::string> named = readUncheckedIdentity(at_.installedEnvelope).version;
    if (named) refuseDowngrade(*named);
    earlier_ = EarlierCheck::unverified;
}

std::weak_ordering Transaction::refuseDowngrade(const std::string& installedVersion) const {
    std::weak_ordering order = platform::compareVersions(installedVersion, build_.releaseVersion);
    if (order > 0) {
        reject(messages::kNewerInstalledStart + build_.releaseVersion +
               messages::kNewerInstalledEnd);
    }
    return order;
}

// Named after the time and a UUID, so that two installs in one second never share it;
// created only when something is to be backed up.
void Transaction::prepareBackup() {
    backupName_ = newBackupName();
    backup_ = platform::joinPath(at_.backups, backupName_);
    if (!somethingToBackUp()) return;
    ensureDirectory(backup_, operations_.createFolder);
    facts_.backup = backup_;
    // The journal names this folder: it must outlive a power cut as the journal does.
    operations_.syncFolder(at_.backups);
}

std::vector<SwapMove> Transaction::plannedMoves() const {
    std::vector<SwapMove> moves;
    if (panelPresent_) {
        moves.push_back({at_.installedPanel, platform::joinPath(backup_, kPanelFolder), true});
    }
    if (envelopePresent_) {
        moves.push_back({at_.installedEnvelope, platform::joinPath(backup_, kEnvelopeFile), true});
    }
    moves.push_back({at_.stagedExtension, at_.installedPanel, false});
    moves.push_back({at_.stagedEnvelope, at_.installedEnvelope, false});
    return moves;
}

JournalRecord Transaction::journalRecord() const {
    auto earlier = [](bool present, const std::string& path) {
        return present ? platform::identityNoFollow(path) : std::nullopt;
    };
    auto placed = [](const std::string& path) {
        struct stat attributes = platform::statNoFollow(path);
        return platform::ItemIdentity{attributes.st_dev, attributes.st_ino};
    };
    return {backupName_,
            {earlier(panelPresent_, at_.installedPanel), placed(at_.stagedExtension)},
            {earlier(envelopePresent_, at_.installedEnvelope), placed(at_.stagedEnvelope)}};
}

// The journal is on the disk before the first move, and goes only once the transaction has
// ended; a run that finds it ends the interrupted install first.
void Transaction::swap() {
    std::vector<SwapMove> moves = plannedMoves();
    facts_.swapBegun = true;
    journal_.write(journalRecord());
    try {
        for (SwapMove& move : moves) {
            operations_.move(move.from, move.to);
            move.done = true;
        }
        runVerifier(at_.installedEnvelope, at_.installedPanel, true);
    } catch (...) {
        rollBack(moves);
    }
}

void Transaction::endJournal() {
    operations_.syncFolder(at_.extensions);
    if (somethingToBackUp()) operations_.syncFolder(backup_);
    journal_.remove();
}

// Once the release is proven in place the install has succeeded: a flush or the journal's
// removal that fails now is told as a warning, not as the outcome. The journal left behind is
// ended by the next run, which finds the release verifying in place and only removes it.
std::optional<std::string> Transaction::endProvenSwap() {
    try {
        endJournal();
        return std::nullopt;
    } catch (const std::exception& error) {
        return messages::kInstalledWithWarning + std::string(error.what());
    }
}

// Moves what was placed back into the staging folder, the envelope before the panel, then
// moves the earlier panel and envelope back, in that order: nothing is removed from an
// installed location, and the new items go with the staging folder. Every undo is tried even
// when one before it failed. When all succeeded the journal goes and the error that started
// the rollback is raised again unchanged; otherwise the journal stays for the next run to
// finish the work, and the user is sent to the backup folder, or told what was left in place
// when nothing was backed up.
void Transaction::rollBack(const std::vector<SwapMove>& moves) {
    std::exception_ptr cause = std::current_exception();
    bool undoFailed = false;
    std::vector<std::string> leftInPlace;  // new items that could not be moved back
    auto undo = [&undoFailed](const auto& step) {
        try {
            step();
            return true;
        } catch (...) {
            undoFailed = true;
            return false;
        }
    };
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        if (move->done && !move->setsAside &&
            !undo([&] { operations_.move(move->to, move->from); })) {
            leftInPlace.push_back(move->to);
        }
    }
    for (const SwapMove& move : moves) {
        if (move.done && move.setsAside) undo([&] { operations_.move(move.to, move.from); });
    }
    if (undoFailed) reject(manualRestoreMessage(backup_, leftInPlace));
    try {
        endJournal();
    } catch (...) {
        // The earlier installation is back; a journal left behind finds nothing to undo.
    }
    std::rethrow_exception(cause);
}

}  // namespace installer
