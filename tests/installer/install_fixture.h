// Sandbox homes for the install transaction: a temporary home folder, a resources folder
// holding a packed release and a copy of the built verifier, a helpers folder beside it
// holding copies of the real `ditto` and `codesign`, and signed releases made with the
// release tests' fixture.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/engine/installer.h"
#include "support/codesign_fixture.h"
#include "support/release_fixture.h"
#include "support/support.h"

namespace installtest {

// A release of `version` ("assisted") whose helper carries the development Developer ID
// signature and whose index page names the version, so that two releases differ.
std::unique_ptr<releasetest::Release> makeRelease(const std::string& version);

using testsupport::snapshot;
using testsupport::Tree;

// The releases of an upgrade, made once for a table of cases: 1.1.7 over an installed 1.1.6.
struct UpgradeReleases {
    std::unique_ptr<releasetest::Release> release = makeRelease("1.1.7");
    std::unique_ptr<releasetest::Release> earlier = makeRelease("1.1.6");
};

class Sandbox {
  public:
    Sandbox();
    // With the upgrade's new release packed and, unless `withEarlier` is false, its earlier
    // release installed.
    explicit Sandbox(const UpgradeReleases& upgrade, bool withEarlier = true);

    const std::string& home() const { return home_; }
    const std::string& resources() const { return resources_; }
    std::string helpers() const { return dir_ / "Helpers"; }
    std::string extensions() const;
    std::string support() const;
    std::string backups() const { return support() + "/Backups"; }
    std::string installedPanel() const { return extensions() + "/VelmoraPanel"; }
    std::string installedEnvelope() const { return extensions() + "/VelmoraPanel.release.json"; }
    std::string outside() const { return dir_ / "outside"; }

    // Puts the release's payload zip (Release::payload) in resources/payload.zip.
    void pack(const releasetest::Release& release) const;
    // Copies the release's folder and envelope to the installed locations.
    void installEarlier(const releasetest::Release& release) const;

    // The build that pins the current files of the resources and helpers folders.
    installer::InstallerBuild build() const;
    // Installs with `pinned`, or else with build(); the progress texts are kept in
    // `progress`, what the install found and did in `facts`.
    installer::InstallResult install(
        const installer::InstallOperations& operations = installer::InstallOperations::real());
    // Installs as an unprivileged user: 65534, to whom the whole sandbox is handed first, when
    // the tests run as root, for whom no permission is ever missing, else this process's own.
    // Returns the message of the InstallFailure it raised, empty when it installed.
    std::string installUnprivileged();

    // The backup folders made so far.
    std::vector<std::string> backupFolders() const;
    // True when the install lock can be taken at once.
    bool lockIsFree() const;
    // Staging folders left in the extensions folder.
    int stagingFolders() const;

    std::optional<installer::InstallerBuild> pinned;
    std::vector<std::string> progress;
    installer::InstallFacts facts;

  private:
    testsupport::TempDir dir_;
    std::string home_, resources_;
};

// Runs an install with `operations` that must end in an InstallFailure and leave the
// extensions folder as it was; returns the failure's message.
std::string expectRefused(Sandbox& sandbox, const installer::InstallOperations& operations =
                                                installer::InstallOperations::real());

// The verifier's report line for an intact release of `version`.
std::string reportOf(const std::string& version);

// The engine's message for the verifier's rejection with `message`: the checking-failed text
// and the verifier's failure line without its line feed.
std::string verifierRejection(const std::string& message);

// One call of an install that changes the disk.
struct Call {
    int number;        // 1-based, counted over every call of the install
    std::string verb;  // "move", "remove", "create" (a folder), "write" or "sync" (a folder)
    std::string from;  // the item moved, removed, created, written or flushed
    std::string to;    // the destination of a move
};

// The real operations, every call logged; a call for which `fails` says so fails with EIO
// (and changes nothing), and `after` runs right after each call that succeeded.
struct ScriptedOperations {
    std::function<bool(const Call&)> fails;
    std::function<void(const Call&)> after;
    std::vector<Call> log;  // every call, failed ones included

    installer::InstallOperations operations();
};

// Runs an install with `scripted` in a child process that ends itself right after the first
// call for which `diesAfter` holds; true when it died there rather than finishing first.
bool installDyingAfter(Sandbox& sandbox, ScriptedOperations scripted,
                       const std::function<bool(const Call&)>& diesAfter);

// Starts an install with the real operations in a child process that pauses right after the
// first call for which `pausesAfter` holds. Returns once it has paused; destroying what it
// returns lets the install go on and waits for it. A child that never pauses, or that does
// not then install, is a test failure.
std::shared_ptr<void> installPausedAfter(Sandbox& sandbox,
                                         const std::function<bool(const Call&)>& pausesAfter);

}  // namespace installtest
