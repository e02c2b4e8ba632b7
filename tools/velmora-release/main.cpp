// velmora-release: the release engineer's tool. Inventories a release folder into a
// manifest, signs a payload into a release envelope and packs a release into the
// installer's payload zip.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "manifest.h"
#include "options.h"
#include "payload.h"
#include "sign.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-release manifest --root DIR --version V --channel C [--team TEAM] "
    "[--legacy] | sign --payload FILE --key PRIVATE.pem [--key-id HEX] | "
    "payload --root DIR --envelope FILE --out ZIP";

std::string run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw velmora_release::ToolError(kUsage);
    if (arguments.size() == 1 && arguments[0] == "--help") return std::string(kUsage) + "\n";
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "manifest") return velmora_release::manifestCommand(rest);
    if (arguments[0] == "sign") return velmora_release::signCommand(rest);
    if (arguments[0] == "payload") return velmora_release::payloadCommand(rest);
    throw velmora_release::ToolError("unknown command " + arguments[0]);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::cout << run({argv + std::min(argc, 1), argv + argc}) << std::flush;
        return std::cout ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "velmora-release: " << error.what() << "\n";
        return 1;
    }
}
