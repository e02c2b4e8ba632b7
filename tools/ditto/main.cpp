// ditto: extracts a zip archive into an existing folder.
//   ditto -x -k ARCHIVE DEST
// Exit status 0 on success; otherwise one line on standard error and status 1.
#include <algorithm>
#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "extract.h"

namespace {

constexpr const char* kUsage = "usage: ditto -x -k ARCHIVE DEST";

// A message on one line, whatever line breaks the library put into it.
std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (arguments == std::vector<std::string>{"--help"}) {
        std::cout << kUsage << "\n" << std::flush;
        return std::cout ? 0 : 1;
    }
    try {
        if (arguments.size() != 4 || arguments[0] != "-x" || arguments[1] != "-k") {
            throw ditto::Failure(kUsage);
        }
        // Names marked UTF-8 in the archive are then made as the same bytes.
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
            throw ditto::Failure("the C.UTF-8 locale is not available");
        }
        ditto::extractZip(arguments[2], arguments[3]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "ditto: " << oneLine(error.what()) << "\n";
        return 1;
    }
}
