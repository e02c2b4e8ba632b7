#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release payload --root EXTENSION --envelope FILE --out payload.zip: proves the
// envelope with the build's current release key and the folder against it as the verifier
// does, then packs both; a refusal writes nothing.
std::string payloadCommand(const std::vector<std::string>& arguments);

// The same packing without the proof: the tests make with it the payloads that the build's
// proof and the installer must refuse.
std::string payloadWithoutCheck(const std::vector<std::string>& arguments);

// velmora-release archive --folder FOLDER --out ARCHIVE.zip: FOLDER (its last name the one
// entry at the top) and everything in it, in the payload's deterministic form.
std::string archiveCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
