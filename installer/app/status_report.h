// velmora-installer --status: what support staff need to know about a customer's machine, in
// one command that needs no display, takes no lock and changes nothing.
#pragma once

#include <optional>
#include <string>

#include "installer/app/start_action.h"
#include "installer/engine/installation_status.h"
#include "installer/engine/installer_build.h"

namespace installer::app {

struct StatusReport {
    std::string release, channel;  // what this installer installs
    InstallationStatus installation;
    std::optional<std::string> photoshop;  // the Photoshop 2026 found
    bool photoshopRunning = false;
};

// Gathers the report on the seams' home folder with `build`'s verifier among the resources.
// Throws when it cannot: a missing resources folder, a verifier that is not `build`'s, the
// platform's errors.
StatusReport gatherReport(const Seams& seams, const InstallerBuild& build);

// One Vietnamese line per fact, each ending in a line feed.
std::string statusText(const StatusReport& report);
// The same facts as one JSON object on one line, with its line feed.
std::string statusJson(const StatusReport& report);

// Prints the report (as JSON with `json`) on standard output. Exit status 0 when an installed
// release verifies, 1 when none is installed, it does not verify or an install is running, 2,
// with one line on standard error (and with `json` an object holding the reason on standard
// output), when the report could not be gathered.
int runStatus(const Seams& seams, const InstallerBuild& build, bool json);

}  // namespace installer::app
