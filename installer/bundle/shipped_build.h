// The build constants of the installer bundle this build made, generated from the bundled
// payload, verifier and helper programs.
#pragma once

#include "installer/engine/installer_build.h"

namespace installer {

const InstallerBuild& shippedBuild();

}  // namespace installer
