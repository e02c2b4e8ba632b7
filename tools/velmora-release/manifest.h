#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release manifest --root DIR --version V --channel C [--team TEAM] [--legacy]
std::string manifestCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
