// The command-line contract shared by the tools: "--help" alone prints the usage on standard
// output (status 0), "--version" alone the line "NAME VERSION" (status 0); anything else goes
// to the tool's command, whose output is printed on standard output (status 0), while any
// exception it throws becomes one line "NAME: message" on standard error (status 1). Before
// anything else, /dev/null is opened on any of descriptors 0, 1 and 2 that is closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tools {

struct Tool {
    const char* name;   // starts the failure line and the version line
    const char* usage;  // printed for "--help"
    // The arguments after the program's name in, the text for standard output out.
    std::function<std::string(const std::vector<std::string>&)> command;
};

// The exit status of running `tool` on the program's arguments.
int runTool(const Tool& tool, int argc, char** argv);

}  // namespace tools
