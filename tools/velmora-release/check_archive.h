#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release check-archive ARCHIVE: the published installer archive
// ("Velmora Installer-<version>.zip", its one top folder "Velmora Installer.app") unpacked into
// a private temporary folder, and its payload proven by the bundle's own installer
// (`velmora-installer --check-payload`), exactly as an installation proves it. Returns the
// release identity and the archive's SHA-256.
std::string checkArchiveCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
