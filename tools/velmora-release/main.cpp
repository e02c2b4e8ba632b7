// velmora-release: the release engineer's tool. Inventories a release folder into a
// manifest, signs a payload into a release envelope and packs a release into the
// installer's payload zip, archives a folder (the installer bundle) in the same form; shows
// what an envelope, a payload or an installer archive holds, and checks a published installer
// archive with the bundle's own installer.
#include <string>
#include <vector>

#include "check_archive.h"
#include "inspect.h"
#include "manifest.h"
#include "options.h"
#include "payload.h"
#include "sign.h"
#include "tool_main.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-release manifest --root DIR --version V --channel C [--team TEAM] "
    "[--legacy] [--anchor ROOT.pem] | sign --payload FILE --key PRIVATE.pem|pkcs11:URI "
    "[--pin-file FILE] [--key-id HEX] | payload --root DIR --envelope FILE --out ZIP | archive "
    "--folder DIR --out ZIP | "
    "inspect FILE [--key PUBLIC.pem] | check-archive ARCHIVE";

std::string run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw velmora_release::ToolError(kUsage);
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "manifest") return velmora_release::manifestCommand(rest);
    if (arguments[0] == "sign") return velmora_release::signCommand(rest);
    if (arguments[0] == "payload") return velmora_release::payloadCommand(rest);
    if (arguments[0] == "archive") return velmora_release::archiveCommand(rest);
    if (arguments[0] == "check-archive") return velmora_release::checkArchiveCommand(rest);
    if (arguments[0] == "inspect") return velmora_release::inspectCommand(rest);
    throw velmora_release::ToolError("unknown command " + arguments[0]);
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool({"velmora-release", kUsage, run}, argc, argv);
}
