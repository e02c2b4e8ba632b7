// The build constants of the installer bundle this build made, generated from the bundled
// payload and verifier.
#pragma once

#include "installer/engine/installer_build.h"

namespace installer {

const InstallerBuild& shippedBuild();

}  // namespace installer
