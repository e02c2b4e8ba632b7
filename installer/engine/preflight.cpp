// Preflight and staging: the lock, the free space, the packed files' digests, the unpacked
// release and its helper's signature. Nothing installed is touched here.
#include "installer/engine/execute.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "installer/engine/sha.h"
#include "installer/engine/transaction.h"
#include "installer/engine/verifier_report.h"
#include "platform/folders.h"

namespace installer {
namespace {

// Unpacking and backing up need more than this many free bytes.
constexpr std::uint64_t kFreeSpaceFloor = 1'200'000'000;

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

// The verifier is never run before its digest has matched.
void Transaction::checkPackedFiles() {
    if (sha(at_.payload) != build_.payloadSHA) reject(messages::kTampered);
    if (sha(at_.verifier) != build_.verifierSHA) reject(messages::kTampered);
}

// Hidden, private, and on the destination's volume, so that the swap is renames only.
void Transaction::createStaging() {
    platform::createFolder(at_.staging, 0700);
    staging_.emplace(at_.staging, operations_);
}

void Transaction::unpack() {
    report(messages::kPreparing);
    execute(build_.ditto, {"-x", "-k", at_.payload, at_.staging});
}

void Transaction::verifyStagedRelease() {
    platform::Json report = parseReport(runVerifier(at_.stagedManifest, at_.stagedExtension));
    bool pinned = report.is_object() && isTrue(report, "ok") &&
                  hasText(report, "channel", build_.channel) &&
                  hasText(report, "version", build_.releaseVersion) &&
                  hasText(report, "helper_version", build_.helperVersion) &&
                  hasInteger(report, "helper_abi", build_.helperAbi);
    if (!pinned) reject(messages::kWrongRelease);
}

// Proves the helper's signature intact; whose it is, the verifier checks for customer
// releases only.
void Transaction::verifyStagedHelper() {
    execute(build_.codesign, {"--verify", "--strict", "--all-architectures", at_.stagedHelper});
}

}  // namespace installer
