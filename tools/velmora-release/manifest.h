#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release manifest --root DIR --version V --channel C [--team TEAM] [--legacy]
// [--anchor ROOT.pem]: refuses, naming the option or the file and the fix, what the verifier,
// the installer or the helper would refuse of the release, then inventories the folder.
std::string manifestCommand(const std::vector<std::string>& arguments);

// The same manifest without those checks: the tests make with it the releases that the
// verifier, the installer and the helper must refuse.
std::string manifestWithoutChecks(const std::vector<std::string>& arguments);

}  // namespace velmora_release
