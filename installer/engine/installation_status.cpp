/*
 * Takes a snapshot of an installation for support staff while other runs may be changing it.
 * gatherStatus asks whether the install lock is held, lets gatherAll read the release, backups,
 * staging folders, journal and history, and asks again, gathering anew when an install has begun.
 * While an install runs, neither the verifier nor the recovery plan is consulted. Version and
 * channel are first read unchecked from the envelope, and replaced only from a verifier report
 * that says "ok".
 */
#include "installer/engine/installation_status.h"

#include <algorithm>

#include "installer/engine/history.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/journal.h"
#include "installer/engine/messages.h"
#include "installer/engine/pinned_files.h"
#include "installer/engine/recovery.h"
#include "installer/engine/release_manifest.h"
#include "installer/engine/support_folder.h"
#include "installer/engine/transaction.h"
#include "installer/engine/verifier_report.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/free_space.h"
#include "platform/json.h"

namespace installer {
namespace {

constexpr std::size_t kHistoryShown = 10;

bool present(const std::string& path) {
    return platform::attributesIfPresent(path).has_value();
}

// The type is tested before get, which throws for a value that is not a string: a "version" of 3
// reads as none, just as a missing one does.
std::optional<std::string> textMember(const platform::Json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    auto member = object.find(name);
    if (member == object.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

// The identity of a report that says "ok", into `check`; false for any other report.
bool takeIdentity(const std::string& output, InstalledCheck& check) {
    // A report that is not "ok" leaves `check` untouched, so the unchecked names read earlier stay
    // in it.
    platform::Json report = parseReport(output);
    if (!isTrue(report, "ok")) return false;
    check.version = textMember(report, "version");
    check.channel = textMember(report, "channel");
    return true;
}

// Runs the verifier, proven by its digest, on the installed release: whole, then, when that
// fails, its envelope alone, as the installer decides whether to repair it.
void verifyInstalled(const InstallerBuild& build, const std::string& resources,
                     InstalledCheck& check) {
    // Made outside the try: an InstallFailure raised here leaves gatherStatus instead of being
    // shown as the reason the installed release does not verify.
    PinnedVerifier verifier(packedVerifierOf(resources), build.verifierSHA);
    try {
        Verdict whole = verifier.whole(check.envelope, check.panel);
        if (whole.passed) {
            // A pass by exit status is not enough, the report must say "ok" too. When it does not,
            // both flags stay false and the envelope is not tried alone.
            check.verified = check.authentic = takeIdentity(whole.output, check);
            if (!check.verified) check.reason = messages::kInstalledUnverified;
            return;
        }
        // Kept even when the envelope then passes. With one damaged panel file the whole check
        // refuses and the envelope passes: verified is false, authentic is true, and this reason
        // tells why.
        check.reason = whole.reason;
        Verdict envelope = verifier.envelopeOnly(check.envelope);
        check.authentic = envelope.passed && takeIdentity(envelope.output, check);
    } catch (const InstallFailure& failure) {
        // A time-out or a crash of the verifier ends up here as a reason; from the second run it
        // replaces the reason of the first. Errors of the platform are not caught and end the
        // gathering.
        check.reason = failure.message();
    }
}

// The installed release, checked by the verifier unless an install runs.
std::optional<InstalledCheck> checkInstalled(const InstallerBuild& build,
                                             const std::string& resources,
                                             const std::string& extensions, bool installRunning) {
    InstalledCheck check;
    check.panel = platform::joinPath(extensions, kPanelFolder);
    check.envelope = platform::joinPath(extensions, kEnvelopeFile);
    bool panel = present(check.panel), envelope = present(check.envelope);
    if (!panel && !envelope) return std::nullopt;
    UncheckedIdentity named = readUncheckedIdentity(check.envelope);
    check.version = named.version;
    check.channel = named.channel;
    // Returns with verified false and an empty reason, which here means that nothing was checked,
    // not that the release failed.
    if (installRunning) return check;
    if (!panel) {
        check.reason = messages::kPanelMissing;
    } else if (!envelope) {
        check.reason = messages::kEnvelopeMissing;
    } else {
        verifyInstalled(build, resources, check);
    }
    return check;
}

// Adds up the lengths of the regular files, not the disk blocks they take; other entries count as
// nothing.
std::uint64_t bytesUnder(const std::string& folder) {
    std::uint64_t bytes = 0;
    platform::walkTree(folder, [&bytes](const platform::WalkEntry& entry) {
        if (entry.regular) bytes += platform::statNoFollow(entry.path).st_size;
    });
    return bytes;
}

// Asked separately from the byte count, since a folder holding just an empty file has 0 bytes and
// yet is not empty. A path that cannot be opened as a folder is not called empty.
bool isEmptyFolder(const std::string& path) {
    std::optional<platform::FolderListing> listing = platform::FolderListing::open(path);
    return listing && listing->next() == nullptr;
}

std::vector<BackupFolder> backupsIn(const std::string& backups) {
    if (!present(backups)) return {};
    std::vector<std::string> names = platform::entryNames(backups);
    // Text order is oldest first only while the folders' names sort by time.
    std::sort(names.begin(), names.end());
    std::vector<BackupFolder> found;
    for (const std::string& name : names) {
        std::string path = platform::joinPath(backups, name);
        found.push_back({path,
                         readUncheckedIdentity(platform::joinPath(path, kEnvelopeFile)).version,
                         bytesUnder(path), isEmptyFolder(path)});
    }
    return found;
}

// The free space of the extensions folder's volume, asked of its nearest existing folder.
std::uint64_t freeSpaceFor(std::string path) {
    // Climbs one folder at a time: with only "/a" there, "/a/b/c" becomes "/a/b", then "/a". The
    // ".." is resolved in the text because the system cannot follow it through a missing folder.
    // The length test ends the climb at "/".
    while (!present(path) && path.size() > 1) {
        path = platform::standardizePath(platform::joinPath(path, ".."));
    }
    return platform::freeSpace(path);
}

// What the next run does with the journal that is there, told by the recovery it runs.
PendingRecovery pendingRecovery(const InstallerBuild& build, const std::string& resources,
                                const std::string& home) {
    const Locations at(resources, home);
    const InstallOperations operations = InstallOperations::real();
    try {
        // Only the plan is asked for here. Whatever stops the planning becomes the refusal,
        // platform errors included, so the rest of the status is still told.
        return {Recovery(at, build, operations).plan(), ""};
    } catch (const std::exception& refusal) {
        return {std::nullopt, refusal.what()};
    }
}

InstallationStatus gatherAll(const InstallerBuild& build, const std::string& resources,
                             const std::string& home, bool installRunning) {
    InstallationStatus status;
    status.installRunning = installRunning;
    status.extensions = extensionsFolderOf(home);
    std::string support = supportFolderOf(home);
    status.installed = checkInstalled(build, resources, status.extensions, installRunning);
    status.freeBytes = freeSpaceFor(status.extensions);
    status.backups = backupsIn(backupsFolderOf(support));
    if (present(status.extensions)) status.staging = stagingFoldersIn(status.extensions);
    InstallOperations operations = InstallOperations::real();
    InstallJournal journal(support, operations);
    if (journal.present()) {
        status.journal = journal.path();
        // While an install runs, the journal is part of its work, and a plan made from it would
        // present that work as an interrupted install.
        if (!installRunning) status.recovery = pendingRecovery(build, resources, home);
    }
    // An unreadable history must not cost the rest of the status. One owned by another user, for
    // instance, raises EINVAL and is told in historyProblem, with no lines.
    try {
        status.history = lastHistoryLines(home, kHistoryShown);
    } catch (const std::system_error& error) {
        status.historyProblem = error.what();
    }
    return status;
}

}  // namespace

UncheckedIdentity readUncheckedIdentity(const std::string& envelope) {
    try {
        platform::Json manifest = envelopeManifest(envelope);
        // A manifest lacking one of the two members still gives the other.
        return {textMember(manifest, "version"), textMember(manifest, "channel")};
    } catch (const std::exception&) {
        // Any failure to read gives two empty members, so a backup folder without an envelope is
        // still listed, without a version.
        return {};
    }
}

InstallationStatus gatherStatus(const InstallerBuild& build, const std::string& resources,
                                const std::string& home) {
    std::string lock = lockFileOf(supportFolderOf(home));
    bool running = platform::lockHeldElsewhere(lock);
    InstallationStatus status = gatherAll(build, resources, home, running);
    // An install that started meanwhile may have changed what was gathered: told again as its
    // work in progress.
    if (!running && platform::lockHeldElsewhere(lock)) {
        // Replaces the whole first result, so no verdict on half-swapped files survives. The lock
        // is not asked a third time, which limits the gathering to two rounds.
        status = gatherAll(build, resources, home, true);
    }
    return status;
}

}  // namespace installer
