#pragma once

#include <string>

#include "platform/private_key.h"
#include "tools/common/tool_error.h"

namespace codesign_tool {

using tools::ToolError;

// What to sign with: a private key (a PEM file, or a key on a token and its PIN file), and the
// signer's certificate followed by its issuers (a PEM file, or the URI of the certificate on a
// token, whose issuers the token holds too).
struct Identity {
    platform::KeyLocation key;
    std::string chain;
};

// Appends a signature over the file's content, replacing the one it carries.
void signFile(const Identity& identity, const std::string& path);

}  // namespace codesign_tool
