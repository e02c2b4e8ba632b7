// What is installed and what earlier runs left on a user's machine, for support staff
// (velmora-installer --status): gathered without holding the install lock, changing nothing
// of the installation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/engine/installer_build.h"
#include "installer/engine/recovery.h"

namespace installer {

// The installed release and whether it verifies now; while an install runs, as its manifest
// names it, unchecked.
struct InstalledCheck {
    std::string panel, envelope;  // their paths in the extensions folder
    bool verified = false;
    // Its envelope is proven by a trusted key (a previous release key included) even though
    // it does not verify whole: a damaged installation, which the next install replaces.
    bool authentic = false;
    // From the verifier's report when it verified or is authentic; otherwise as the manifest
    // names them, read without any check (absent when it cannot be read).
    std::optional<std::string> version, channel;
    std::string reason;  // why it does not verify
};

struct BackupFolder {
    std::string path;
    std::optional<std::string> version;  // as its manifest names it, read without any check
    std::uint64_t bytes = 0;             // of the files in it
    // Nothing is in it: a rollback or a recovery moved the earlier installation back out.
    bool empty = false;
};

// What the next run does with the journal of an interrupted install: the plan it carries
// out, or, when it refuses, the message it stops with, having changed nothing.
struct PendingRecovery {
    std::optional<RecoveryPlan> plan;
    std::string refusal;
};

struct InstallationStatus {
    // Another run holds the install lock: the staging folder and the journal are its own, and
    // the installed release is its work in progress, told without the verifier.
    bool installRunning = false;
    std::optional<InstalledCheck> installed;  // none: neither panel nor envelope is there
    std::string extensions;                   // the extensions folder
    std::uint64_t freeBytes = 0;              // on its volume (that of its nearest existing folder)
    std::vector<BackupFolder> backups;        // oldest first
    std::vector<std::string> staging;         // staging folders in the extensions folder
    std::optional<std::string> journal;       // the install journal, when one is there
    std::optional<PendingRecovery> recovery;  // for that journal, when no install runs
    std::vector<std::string> history;         // its last ten lines, oldest first
    std::optional<std::string> historyProblem;  // why the history could not be read
};

// Gathers the status of the installation in `home`. Whether an install runs is asked of the
// install lock, once before and once after gathering, each time without waiting and
// releasing it at once. The installed release is checked by the verifier among `resources`,
// copied into a private temporary folder while it is digested and run from there only when
// the digest is `build`'s; an installer whose verifier differs raises the tampering
// InstallFailure. Other failures to gather throw the platform's errors.
InstallationStatus gatherStatus(const InstallerBuild& build, const std::string& resources,
                                const std::string& home);

// The version and channel a release envelope's manifest names, read without checking its
// signature; nullopt members when the file or that member cannot be read.
struct UncheckedIdentity {
    std::optional<std::string> version, channel;
};
UncheckedIdentity readUncheckedIdentity(const std::string& envelope);

}  // namespace installer
