// The start action for administrators and scripts, without any window or display: status
// texts on standard output, one per line as they happen, then the success alert's texts; a
// refusal or failure on standard error.
#pragma once

#include <string>

#include "installer/app/start_action.h"

namespace installer::app {

// Exit status 0 after a successful installation, 1 after a refusal or a failure. The run is
// recorded in the history as a run of the installer of `release`.
int runUnattended(const Seams& seams, const std::string& release);

}  // namespace installer::app
