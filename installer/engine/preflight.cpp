// Preflight and staging: the lock, the free space, the packed files' digests, the unpacked
// release and its helper's signature. Nothing installed is touched here.
#include <cerrno>
#include <system_error>

#include "installer/engine/execute.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "installer/engine/pinned_files.h"
#include "installer/engine/release_manifest.h"
#include "installer/engine/transaction.h"
#include "installer/engine/verifier_report.h"
#include "platform/files.h"

namespace installer {
namespace {

// The volume is full, or the user's quota on it is used up.
bool fillsVolume(const std::system_error& error) {
    std::error_condition condition = error.code().default_error_condition();
    return condition == std::errc::no_space_on_device ||
           condition == std::error_condition(EDQUOT, std::generic_category());
}

}  // namespace

void Transaction::takeLock() {
    platform::Descriptor file = platform::openLockFile(at_.lockFile);
    if (!file) reject(messages::kLockNotCreated);
    switch (platform::tryLockExclusive(file)) {
        case platform::LockAttempt::acquired:
            lock_.emplace(std::move(file));
            return;
        case platform::LockAttempt::heldElsewhere:
            reject(messages::kAnotherInstall);
        case platform::LockAttempt::failed:
            reject(messages::kLockNotCreated);
    }
}

void Transaction::checkFreeSpace() {
    if (operations_.freeSpace(at_.extensions) <= kFreeSpaceFloor) reject(messages::kNoSpace);
}

// The swap is made of renames, which cannot cross volumes: the extensions folder (which
// holds the staging folder and the installed items), the support folder and the backups
// must share one, checked before anything changes.
void Transaction::checkOneVolume() {
    std::uint64_t volume = operations_.volumeOf(at_.extensions);
    for (const std::string& path :
         {at_.support, at_.backups, at_.installedPanel, at_.installedEnvelope}) {
        if (platform::identityNoFollow(path) && operations_.volumeOf(path) != volume) {
            reject(messages::kSeparateVolumes);
        }
    }
}

// A volume that fills up, or a quota that is reached, while the staging folder is made and the
// packed files are copied into it is the user's to mend: said in a message of ours that says
// what to do, the system's description after it.
void Transaction::stage() {
    try {
        createStaging();
        copyPackedFiles();
    } catch (const std::system_error& error) {
        if (!fillsVolume(error)) throw;
        reject(messages::kStagingNoSpace + std::string(messages::kDetail) + error.what());
    }
}

// Hidden, private, and on the destination's volume, so that the swap is renames only.
void Transaction::createStaging() {
    operations_.createFolder(at_.staging);
    staging_.emplace(at_.staging, operations_);
}

// The packed files and the bundled helper programs are copied into the private staging
// folder as they are digested, and only the copies are used: what is unpacked and what runs
// are byte for byte what was digested, whatever happens to the bundle's files during the
// install. Nothing is run before every digest has matched. A system helper program is
// neither copied nor pinned.
void Transaction::copyPackedFiles() {
    copyPinned(at_.payload, at_.payloadCopy, 0600, build_.payloadSHA);
    copyPinned(at_.verifier, at_.verifierCopy, 0700, build_.verifierSHA);
    if (build_.ditto.bundled()) copyPinned(at_.ditto, at_.dittoCopy, 0700, build_.ditto.sha);
    if (build_.codesign.bundled()) {
        copyPinned(at_.codesign, at_.codesignCopy, 0700, build_.codesign.sha);
    }
}

// Nothing installed is touched, and only the check started beside the unpacking reads it:
// the same proof serves a check of the packed release alone, whose scratch home holds no
// installed release.
void Transaction::proveStagedRelease() {
    stage();
    startInstalledCheck();
    unpack();
    verifyStagedRelease();
    verifyStagedHelper();
}

void Transaction::unpack() {
    report(messages::kPreparing);
    execute(runnable(build_.ditto, at_.dittoCopy), {"-x", "-k", at_.payloadCopy, at_.staging});
}

void Transaction::verifyStagedRelease() {
    platform::Json report = parseReport(runVerifier(at_.stagedEnvelope, at_.stagedExtension, true));
    bool pinned = report.is_object() && isTrue(report, "ok") &&
                  hasText(report, "channel", build_.channel) &&
                  hasText(report, "version", build_.releaseVersion) &&
                  hasText(report, "helper_version", build_.helperVersion) &&
                  hasInteger(report, "helper_abi", build_.helperAbi);
    if (!pinned) reject(messages::kWrongRelease);
    requireRuntimeFiles();
}

// The verifier has proven the staged envelope; the panel's helper answers only for an
// installation whose inventory lists the files it runs with, so a release without one would
// install and then refuse every request.
void Transaction::requireRuntimeFiles() {
    std::vector<std::string> unlisted = unlistedRuntimeFiles(envelopeManifest(at_.stagedEnvelope));
    if (unlisted.empty()) return;
    std::string paths;
    for (const std::string& path : unlisted) paths += (paths.empty() ? "" : ", ") + path;
    reject(messages::kIncompleteRelease + std::string(messages::kDetail) +
           messages::kRuntimeFilesUnlisted + paths);
}

// Proves the helper's signature intact; whose it is, the verifier checks for customer
// releases only.
void Transaction::verifyStagedHelper() {
    execute(runnable(build_.codesign, at_.codesignCopy),
            {"--verify", "--strict", "--all-architectures", at_.stagedHelper});
}

}  // namespace installer
