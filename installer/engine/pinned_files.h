// The packed files are used only as copies made while they are digested, once the digest has
// matched the pinned one: what is unpacked and what runs is byte for byte what was digested,
// whatever happens to the bundle's files meanwhile.
#pragma once

#include <sys/types.h>

#include <string>

#include "installer/engine/execute.h"
#include "platform/folders.h"

namespace installer {

// The packed verifier, among the bundle's resources.
std::string packedVerifierOf(const std::string& resources);

// Copies `from` to the new file `to` with `mode` while digesting it; raises the tampering
// InstallFailure when the digest is not `pinned`, and when `from` cannot be opened as a
// regular file, followed then by the system's description. Platform errors of the copy pass
// through.
void copyPinned(const std::string& from, const std::string& to, mode_t mode,
                const std::string& pinned);

// The packed verifier copied, as it is digested, into a private temporary folder and run from
// there: for the checks made without a staging folder, those of an interrupted install's
// recovery and of the status report.
class PinnedVerifier {
  public:
    // Raises the tampering InstallFailure, as copyPinned does, when the verifier at `path` is
    // not the one whose digest is `pinned`.
    PinnedVerifier(const std::string& path, const std::string& pinned);

    // judgeInstalled and judgeInstalledEnvelope with this copy.
    Verdict whole(const std::string& envelope, const std::string& root) const;
    Verdict envelopeOnly(const std::string& envelope) const;

  private:
    platform::TemporaryFolder folder_;
    std::string copy_;
};

}  // namespace installer
