#pragma once

#include <stdexcept>
#include <string>

namespace codesign_tool {

// A usage mistake or unusable input; reported as one line, exit status 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// PEM files to sign with: a private key, and the signer's certificate followed by its issuers.
struct Identity {
    std::string key;
    std::string chain;
};

// Appends a signature over the file's content, replacing the one it carries.
void signFile(const Identity& identity, const std::string& path);

}  // namespace codesign_tool
