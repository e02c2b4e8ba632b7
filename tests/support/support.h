// Shared test fixtures: temporary folders, small file helpers and a process runner for
// black-box tests of the real binaries.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Writes `content` to `path`, creating missing parent folders.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

struct Invocation {
    std::vector<std::string> argv;           // argv[0] is the program to run
    std::string input;                       // written to standard input, then closed
    std::map<std::string, std::string> env;  // set (or, when empty, unset) in the child
    std::string cwd;                         // working folder of the child; empty: inherit
};

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

Outcome run(const Invocation& invocation);

}  // namespace testsupport
