// ditto: extracts a zip archive into an existing folder.
//   ditto -x -k ARCHIVE DEST
// Exit status 0 on success; otherwise one line on standard error and status 1.
#include <string>
#include <vector>

#include "extract.h"
#include "tool_main.h"

namespace {

constexpr const char* kUsage = "usage: ditto -x -k ARCHIVE DEST";

std::string extract(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4 || arguments[0] != "-x" || arguments[1] != "-k") {
        throw ditto::Failure(kUsage);
    }
    ditto::extractZip(arguments[2], arguments[3]);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    return tools::runTool({"ditto", kUsage, extract}, argc, argv);
}
