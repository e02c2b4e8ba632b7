#include "installer/engine/pinned_files.h"

#include <system_error>

#include "format/release_format.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "installer/engine/sha.h"
#include "installer/engine/verifier_report.h"
#include "platform/files.h"

namespace installer {
namespace {

// A packed file that cannot be opened as a regular file (missing, a folder, a link) is a
// damaged installer as much as one whose bytes changed: the tampering message, then the
// system's description.
platform::Descriptor openPinned(const std::string& path) {
    try {
        return openPackedFile(path);
    } catch (const std::system_error& error) {
        reject(messages::kTampered + std::string(messages::kDetail) + error.what());
    }
}

}  // namespace

std::string packedVerifierOf(const std::string& resources) {
    return platform::joinPath(resources, format::kVerifierProgram);
}

void copyPinned(const std::string& from, const std::string& to, mode_t mode,
                const std::string& pinned) {
    if (shaWhileCopying(openPinned(from), to, mode) != pinned) reject(messages::kTampered);
}

PinnedVerifier::PinnedVerifier(const std::string& path, const std::string& pinned)
    : copy_(platform::joinPath(folder_.path(), format::kVerifierProgram)) {
    copyPinned(path, copy_, 0700, pinned);
}

Verdict PinnedVerifier::whole(const std::string& envelope, const std::string& root) const {
    return judgeInstalled(copy_, envelope, root);
}

Verdict PinnedVerifier::envelopeOnly(const std::string& envelope) const {
    return judgeInstalledEnvelope(copy_, envelope);
}

}  // namespace installer
