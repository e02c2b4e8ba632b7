// What pressing the install button does, apart from any window: the checks on Photoshop, then
// the engine on the bundle's resources and the user's home folder. The window and the
// unattended mode both run it; each shows its outcome in its own way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/app/texts.h"
#include "installer/engine/history.h"
#include "installer/engine/installer.h"
#include "platform/processes.h"

namespace installer::app {

// The engine's install(resources, home, progress, facts).
using EngineCall = std::function<InstallResult(
    const std::string& resources, const std::string& home, const Progress&, InstallFacts&)>;

// Everything the start action and the guide reach outside the program; `systemSeams` gives
// the real ones, and tests replace single members.
struct Seams {
    std::function<std::string()> home;
    // The folders searched for Photoshop, in order, for the given home folder.
    std::function<std::vector<std::string>(const std::string& home)> searchRoots;
    std::function<std::vector<platform::RunningProcess>()> runningProcesses;
    // The bundle's resources folder; nullopt when it cannot be told.
    std::function<std::optional<std::string>()> resources;
    EngineCall install;
    // Hands a local file to the desktop's handler for its type; false when it did not open it
    // (no opener, or one that said it could not within a time limit).
    std::function<bool(const std::string& file)> openFile;
    // Records one run in the installer's history; throws when it cannot. Empty: no history.
    std::function<void(const HistoryEntry& entry)> record;
};

// The platform's home folder, "/Applications" and "~/Applications", the current user's
// processes, the resources beside the running program, the desktop's file opener (xdg-open,
// judged by its exit status), the history in the home folder's support folder, and the given
// engine call.
Seams systemSeams(EngineCall install);

// The sentences that refuse an installation before it starts, as each way of starting it
// words them: the window's say to press its button again, the command line's to run the
// command again.
struct RefusalTexts {
    const char* photoshopRunning;
    const char* photoshopMissing;
};
inline constexpr RefusalTexts kWindowRefusals{texts::kWindowPhotoshopRunning,
                                              texts::kPhotoshopMissing};
inline constexpr RefusalTexts kCommandRefusals{texts::kCommandPhotoshopRunning,
                                               texts::kCommandPhotoshopMissing};

// The sentence that refuses an installation before it starts (Photoshop running, then no
// Photoshop 2026 installed), or nullopt when the engine may run. Platform errors (of the
// process list, of the home folder) propagate.
std::optional<std::string> refusal(const Seams& seams,
                                   const RefusalTexts& sentences = kWindowRefusals);

// The bundle's resources folder; raises InstallFailure when it is missing.
std::string resourcesFolder(const Seams& seams);

// Runs the engine once on the resources and the home folder, passing its progress texts on and
// recording what it found in `facts`. A missing resources folder raises InstallFailure; the
// engine's failures propagate.
InstallResult install(const Seams& seams, const Progress& progress, InstallFacts& facts);

// Hands the guide among the resources to the desktop's opener. Returns nullopt when it opened
// it, otherwise what the user is told instead: the guide's full path with the way to open it,
// or with the advice to download the installer again when the guide is not there as a regular
// file; without a resources folder, that it is missing.
std::optional<std::string> openGuide(const Seams& seams);

// The success alert's informative text: the way to the panel, then the backup sentence on a
// line of its own when an earlier installation was backed up, and one more when that
// installation did not verify (damaged, or replaced unverified on request), and the engine's
// warning last, when housekeeping failed after the new release was proven in place.
std::string alertText(const InstallResult& result);

// The description of the exception being handled: its what() with bytes that are not UTF-8
// as replacement characters, or texts::kUnknownFailure for an exception that is not a
// std::exception. Only for use inside a catch block.
std::string currentFailure();

// The same as the window and the unattended mode show it as the outcome of the start action:
// an InstallFailure's message as it is; any other std::exception's (the platform's and the
// libraries' errors) after texts::kSystemFailure and the engine's detail separator, so that no
// message is only the system's. Only for use inside a catch block.
std::string shownFailure();

}  // namespace installer::app
