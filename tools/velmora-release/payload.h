#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release payload --root EXTENSION --envelope FILE --out payload.zip
std::string payloadCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
