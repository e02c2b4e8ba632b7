// codesign: checks and makes the code signatures appended to executable files.
//   codesign --verify --strict --all-architectures FILE
//       exit status 0 only when FILE carries an intact signature, whoever made it
//   codesign --sign KEY [--pin-file FILE] --certs CHAIN FILE
//       appends a signature, replacing the one FILE carries. KEY is a private key's PEM file or
//       the PKCS#11 URI of a key on a token (its PIN the first line of --pin-file, without one
//       the token's PIN pad); CHAIN a PEM file of the signer's certificate first, then its
//       issuers, or the URI of the signer's certificate on a token that holds its issuers too
#include <optional>
#include <string>
#include <vector>

#include "platform/codesign/codesign.h"
#include "platform/crypto_library.h"
#include "sign.h"
#include "tool_main.h"

namespace {

using codesign_tool::ToolError;

constexpr const char* kUsage =
    "usage: codesign --verify --strict --all-architectures FILE | "
    "codesign --sign KEY.pem|pkcs11:URI [--pin-file FILE] --certs CHAIN.pem|pkcs11:URI FILE";

void verify(const std::string& path) {
    namespace codesign = platform::codesign;
    auto code = codesign::StaticCode::create(path);
    if (!code) throw ToolError(path + ": not a regular file that can be opened");
    if (!codesign::checkValidity(*code,
                                 codesign::kStrictValidate | codesign::kCheckAllArchitectures)) {
        throw ToolError(path + ": no intact code signature");
    }
}

std::string run(const std::vector<std::string>& arguments) {
    const auto& a = arguments;
    platform::initCryptoLibrary();
    if (a.size() == 4 && a[0] == "--verify" && a[1] == "--strict" &&
        a[2] == "--all-architectures") {
        verify(a[3]);
    } else if (a.size() == 5 && a[0] == "--sign" && a[2] == "--certs") {
        codesign_tool::signFile({{a[1], std::nullopt}, a[3]}, a[4]);
    } else if (a.size() == 7 && a[0] == "--sign" && a[2] == "--pin-file" && a[4] == "--certs") {
        codesign_tool::signFile({{a[1], a[3]}, a[5]}, a[6]);
    } else {
        throw ToolError(kUsage);
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool({"codesign", kUsage, run}, argc, argv);
}
