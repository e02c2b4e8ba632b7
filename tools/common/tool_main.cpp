/*
 * Runs one tool from its arguments to its exit status. The answer is composed in full before
 * anything is printed here, so a command that throws adds nothing to standard output through this
 * code.
 */
#include "tool_main.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "platform/standard_streams.h"

namespace tools {
namespace {

// A message on one line, whatever line breaks a library or a path put into it.
std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string answer(const Tool& tool, const std::vector<std::string>& arguments) {
    if (arguments == std::vector<std::string>{"--help"}) return std::string(tool.usage) + "\n";
    if (arguments == std::vector<std::string>{"--version"}) {
        return std::string(tool.name) + " " + VELMORA_VERSION + "\n";
    }
    return tool.command(arguments);
}

}  // namespace

int runTool(const Tool& tool, int argc, char** argv) {
    platform::reserveStandardDescriptors();
    try {
        // With argc 0 the argument range is empty instead of starting past its end.
        std::cout << answer(tool, {argv + std::min(argc, 1), argv + argc}) << std::flush;
        // Tested after the flush, so that a failed write, as on a full disk, gives status 1.
        return std::cout ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << tool.name << ": " << oneLine(error.what()) << "\n";
        return 1;
    }
}

}  // namespace tools
