#include "installer/engine/pinned_files.h"

#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "installer/engine/sha.h"
#include "installer/engine/verifier_report.h"
#include "platform/files.h"

namespace installer {

void copyPinned(const std::string& from, const std::string& to, mode_t mode,
                const std::string& pinned) {
    if (shaWhileCopying(from, to, mode) != pinned) reject(messages::kTampered);
}

PinnedVerifier::PinnedVerifier(const std::string& path, const std::string& pinned)
    : copy_(platform::joinPath(folder_.path(), "velmora-release-verify")) {
    copyPinned(path, copy_, 0700, pinned);
}

Verdict PinnedVerifier::whole(const std::string& envelope, const std::string& root) const {
    return judgeInstalled(copy_, envelope, root);
}

Verdict PinnedVerifier::envelopeOnly(const std::string& envelope) const {
    return judgeInstalledEnvelope(copy_, envelope);
}

}  // namespace installer
