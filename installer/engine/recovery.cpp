#include "installer/engine/recovery.h"

#include <sys/stat.h>

#include <exception>
#include <string_view>
#include <system_error>

#include "installer/engine/ensure_directory.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/manual_restore.h"
#include "installer/engine/messages.h"
#include "installer/engine/support_folder.h"
#include "installer/engine/transaction.h"
#include "installer/engine/verifier_report.h"

namespace installer {
namespace {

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

bool somethingAt(const std::string& path) {
    return platform::attributesIfPresent(path).has_value();
}

}  // namespace

Recovery::Recovery(const Locations& at, const InstallerBuild& build,
                   const InstallOperations& operations)
    : at_(at), build_(build), operations_(operations), journal_(at.support, operations) {}

// Links are never the installer's: none is followed, and one found is named to the user.
void Recovery::refuseLinks(const std::string& backup) const {
    std::vector<std::string> links;
    for (const std::string& path :
         {at_.installedPanel, at_.installedEnvelope, at_.backups, backup,
          platform::joinPath(backup, kPanelFolder), platform::joinPath(backup, kEnvelopeFile)}) {
        std::optional<struct stat> attributes = platform::attributesIfPresent(path);
        if (attributes && S_ISLNK(attributes->st_mode)) {
            links.push_back(messages::kStrangerStart + path + messages::kStrangerEnd);
        }
    }
    if (!links.empty()) reject(manualRestoreMessage(backup, {}, links));
}

// A complete release in place that verifies, whichever it is, ends the install: the new one
// after a swap that got that far, the earlier one put back, or one the user copied back.
bool Recovery::releaseVerifiesInPlace(const PinnedVerifier& verifier) const {
    if (!somethingAt(at_.installedPanel) || !somethingAt(at_.installedEnvelope)) return false;
    try {
        Verdict whole = verifier.whole(at_.installedEnvelope, at_.installedPanel);
        return whole.passed && isTrue(parseReport(whole.output), "ok");
    } catch (const InstallFailure&) {
        return false;  // the verifier failed to tell: what is in place is not proven
    }
}

// In a rollback's order: what stands in place of an earlier item found in the backup folder
// is set aside, the envelope first; then the earlier panel and envelope return. Every move is
// checked before the first is made, so that a recovery that could not end changes nothing.
void Recovery::planPuttingBack(RecoveryPlan& plan) const {
    plan.aside = platform::joinPath(at_.backups, newBackupName());
    try {
        for (const char* name : {kEnvelopeFile, kPanelFolder}) {
            if (somethingAt(platform::joinPath(plan.backup, name)) &&
                somethingAt(platform::joinPath(at_.extensions, name))) {
                plan.setAside.push_back(name);
            }
        }
        for (const char* name : {kPanelFolder, kEnvelopeFile}) {
            if (somethingAt(platform::joinPath(plan.backup, name))) plan.putBack.push_back(name);
        }
        std::optional<std::string> made;
        if (!plan.setAside.empty()) made = plan.aside;
        checkMoves(moves(plan), made, operations_);
    } catch (const std::system_error& obstacle) {
        reject(messages::kRecoveryBlocked + std::string(obstacle.what()));
    }
}

std::vector<PlannedMove> Recovery::moves(const RecoveryPlan& plan) const {
    std::vector<PlannedMove> moves;
    for (const std::string& name : plan.setAside) {
        moves.push_back(
            {platform::joinPath(at_.extensions, name), platform::joinPath(plan.aside, name)});
    }
    for (const std::string& name : plan.putBack) {
        moves.push_back(
            {platform::joinPath(plan.backup, name), platform::joinPath(at_.extensions, name)});
    }
    return moves;
}

RecoveryPlan Recovery::plan() const {
    RecoveryPlan plan;
    plan.backup = platform::joinPath(at_.backups, journal_.read().backup);
    refuseLinks(plan.backup);
    PinnedVerifier verifier(at_.verifier, build_.verifierSHA);
    plan.verifiesInPlace = releaseVerifiesInPlace(verifier);
    if (!plan.verifiesInPlace) planPuttingBack(plan);
    return plan;
}

// The folder things are set aside into is made only when something goes in.
void Recovery::carryOut(const RecoveryPlan& plan, InstallFacts& facts) const {
    bool settingAside = !plan.setAside.empty();
    if (settingAside) {
        ensureDirectory(plan.aside, operations_.createFolder);
        facts.recoveryBackup = plan.aside;
        operations_.syncFolder(at_.backups);
    }
    for (const PlannedMove& move : moves(plan)) operations_.move(move.from, move.to);
    if (settingAside) operations_.syncFolder(plan.aside);
    operations_.syncFolder(at_.extensions);
    if (somethingAt(plan.backup)) operations_.syncFolder(plan.backup);
    journal_.remove();
    facts.recovered = true;
}

void Recovery::putBackInterruptedInstall(const Progress& progress, InstallFacts& facts) const {
    journal_.discardUnfinishedWrite();
    if (!journal_.present()) return;
    if (progress) progress(messages::kRecovering);
    carryOut(plan(), facts);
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
