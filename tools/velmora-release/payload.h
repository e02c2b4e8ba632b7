#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release payload --root EXTENSION --envelope FILE --out payload.zip
std::string payloadCommand(const std::vector<std::string>& arguments);

// velmora-release archive --folder FOLDER --out ARCHIVE.zip: FOLDER (its last name the one
// entry at the top) and everything in it, in the payload's deterministic form.
std::string archiveCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
