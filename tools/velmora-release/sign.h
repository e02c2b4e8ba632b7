#pragma once

#include <string>
#include <vector>

namespace velmora_release {

// velmora-release sign --payload FILE --key KEY [--pin-file FILE] [--key-id HEX]: KEY is a
// private key's PEM file or the PKCS#11 URI of a key on a token, whose PIN is the first line of
// the --pin-file (without one, the token's PIN pad).
std::string signCommand(const std::vector<std::string>& arguments);

}  // namespace velmora_release
