#pragma once

#include <string>

#include "tools/common/tool_error.h"

namespace codesign_tool {

using tools::ToolError;

// PEM files to sign with: a private key, and the signer's certificate followed by its issuers.
struct Identity {
    std::string key;
    std::string chain;
};

// Appends a signature over the file's content, replacing the one it carries.
void signFile(const Identity& identity, const std::string& path);

}  // namespace codesign_tool
