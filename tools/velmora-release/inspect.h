#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release inspect FILE [--key PUBLIC.pem]: what a release envelope, a payload.zip or an
// installer archive says of its release, one "name: value" line each, and whether the
// envelope's signature verifies.
std::string inspectCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
