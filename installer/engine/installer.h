// The install transaction: proves the packed release, stages it, backs up the earlier
// installation, swaps by renames, proves the result in place and rolls back on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "installer/engine/installer_build.h"
#include "installer/engine/operations.h"

namespace installer {

// What the check of the installation found before the swap (a panel folder with its release
// envelope beside it; a panel alone is replaced unchecked).
enum class EarlierCheck {
    none,        // nothing was installed, or a panel without its envelope
    verified,    // a release that verifies, whole
    damaged,     // an authentic envelope whose files differ from its inventory
    unverified,  // an envelope no trusted key proves, replaced on request
};

struct InstallResult {
    std::optional<std::string> backup;  // the backup folder, when something was backed up
    std::string installed;              // the installed panel folder
    EarlierCheck earlier = EarlierCheck::none;
    // Why the earlier installation did not verify, in the verifier's words, when it was
    // damaged or unverified and set aside into the backup folder.
    std::optional<std::string> earlierReason;
    // Set when the release was installed and proven in place but a flush or the journal's
    // removal failed afterwards: the installed-with-warning message and the system's detail.
    std::optional<std::string> warning;
};

// What the person running the install asked for beyond the usual.
struct InstallChoices {
    // Set an installation that no trusted key proves aside into a backup folder and install
    // over it, unless the version its envelope names is newer (support staff's way out).
    bool replaceUnverified = false;
};

// What one install found and did, filled in as it goes, so that a caller can record the run
// whatever its outcome.
struct InstallFacts {
    bool recovered = false;                     // an interrupted install was put back first
    std::optional<std::string> earlierVersion;  // the installed release's, once it verified
    std::optional<std::string> backup;          // the backup folder, once made
    bool swapBegun = false;  // the journal was written: installed items were about to move
    // The backup folder into which putting an interrupted install back set aside what stood at
    // the installed locations, once made.
    std::optional<std::string> recoveryBackup;
};

// An install needs more than this many bytes free on the extensions folder's volume, to
// unpack and to back up.
inline constexpr std::uint64_t kFreeSpaceFloor = 1'200'000'000;

// Receives each progress text once, in order, on the installing thread; may be empty.
using Progress = std::function<void(const std::string& text)>;

class Installer {
  public:
    explicit Installer(InstallerBuild build,
                       InstallOperations operations = InstallOperations::real(),
                       InstallChoices choices = {})
        : build_(std::move(build)), operations_(std::move(operations)), choices_(choices) {}

    // Installs the release packed in the folder `resources` ("payload.zip" and
    // "velmora-release-verify"; the bundled helper programs lie in "../Helpers" from it) for
    // the user whose home folder is the absolute `home`.
    // Blocks until done. Raises InstallFailure with the user's message, or a platform error.
    InstallResult install(const std::string& resources, const std::string& home,
                          const Progress& progress) const;
    // The same, recording in `facts` what the install found and did.
    InstallResult install(const std::string& resources, const std::string& home,
                          const Progress& progress, InstallFacts& facts) const;

    // Proves the packed release as install() does before it reads anything installed: the
    // packed files and bundled helper programs copied as digested, the archive unpacked, the
    // staged release verified against this build's identity, its runtime files listed and its
    // helper's signature intact. Works in a private temporary folder, removed afterwards;
    // touches no home folder, takes no lock and checks for no Photoshop. Raises as install().
    void checkPayload(const std::string& resources) const;

  private:
    InstallerBuild build_;
    InstallOperations operations_;
    InstallChoices choices_;
};

}  // namespace installer
