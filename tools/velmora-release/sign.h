#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release sign --payload FILE --key PRIVATE.pem [--key-id HEX]
std::string signCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
