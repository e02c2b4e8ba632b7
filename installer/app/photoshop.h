// The two questions asked about Photoshop before an installation: is one running, and is a
// Photoshop 2026 (version 27) installed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace installer::app {

// True when a process's identifier (its bundle's identifier, or its executable's file name),
// or else its name, contains "photoshop" in any letter case.
bool photoshopRunning(const std::vector<platform::RunningProcess>& processes);

// The first application bundle ("NAME.app", a folder) under `roots`, in their order, that has
// a bundle identifier containing "photoshop" in any letter case and a short version beginning
// with "27."; nullopt when there is none. Each root is listed recursively, skipping hidden
// entries and never entering a package; a root that cannot be opened is passed over, and so
// is a bundle whose Info.plist cannot be read. Every bundle of every root is looked at.
std::optional<std::string> photoshop2026Installed(const std::vector<std::string>& roots);

}  // namespace installer::app
