// The start action for administrators and scripts, without any window or display: status
// texts on standard output, one per line as they happen, then the success alert's texts; a
// refusal or failure on standard error.
#pragma once

#include "installer/app/start_action.h"

namespace installer::app {

// Exit status 0 after a successful installation, 1 after a refusal or a failure.
int runUnattended(const Seams& seams);

}  // namespace installer::app
