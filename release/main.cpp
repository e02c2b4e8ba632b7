// velmora-release-verify: proves a release envelope and compares its release root with the
// signed inventory. One report line and status 0, or one failure line and status 1; "--help"
// or "--version" alone prints the usage or the version instead (status 0).
#include <csignal>
#include <exception>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "platform/system_errors.h"
#include "release/verifier.h"

int main(int argc, char** argv) {
    platform::reserveStandardDescriptors();
    // A reader that closes its end of the pipe turns the report's write into an error, which
    // is reported like any other, rather than a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.empty()) arguments.emplace_back();
    try {
        if (platform::writeStandardOutput(release::answer(arguments))) return 0;
        platform::throwErrno("standard output");
    } catch (const std::exception& error) {
        platform::writeStandardError(release::failureLine(error));
        return 1;
    }
}
