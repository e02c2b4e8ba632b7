// velmora-release-verify: proves a release envelope and compares its release root with the
// signed inventory. One report line and status 0, or one failure line and status 1.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "release/verifier.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.empty()) arguments.emplace_back();
    try {
        std::string report = release::verifyRelease(arguments).line();
        std::cout << report << std::flush;
        return std::cout ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "Release verification failed: " << error.what() << "\n";
        return 1;
    }
}
