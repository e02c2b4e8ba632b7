// Shared test fixtures: temporary folders, small file helpers and a process runner for
// black-box tests of the real binaries.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/json.h"

namespace testsupport {

// True in the build of `scripts/test --sanitize`. AddressSanitizer reserves terabytes of
// address space for its shadow memory and keeps freed blocks in quarantine, so a limit on a
// child's memory or a bound on its peak measures the sanitizer there, not the program.
// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The platform's private temporary folder, removed with everything in it at any depth, and
// the path of an item in it.
class TempDir : public platform::TemporaryFolder {
  public:
    std::string operator/(const std::string& relative) const { return path() + "/" + relative; }
};

// Creates `depth` nested folders named "d" under the existing folder `base`, through
// descriptors, so that the chain may be longer than any path the system accepts; when `file`
// is not empty, writes a file of that name at the bottom. Returns the bottom folder's path
// relative to `base`.
std::string makeFolderChain(const std::string& base, int depth, const std::string& file = "");

// A copy of the program or folder `item` (an application bundle, say) in a fresh folder under
// the system's temporary folder that every user may search: a program run as another user
// (asUnprivileged) cannot reach a build folder inside a folder only its owner may enter, as a
// checkout in root's home folder is.
class ReachableCopy {
  public:
    explicit ReachableCopy(const std::string& item);
    // The copy, under the original's name.
    const std::string& path() const { return path_; }

  private:
    TempDir folder_;
    std::string path_;
};

// A folder tree as text: each entry's relative path with its kind, permissions and contents
// (or link target; a FIFO or a device is not opened); empty when nothing is at `root`. Equal
// snapshots mean byte-for-byte equal trees.
using Tree = std::map<std::string, std::string>;
Tree snapshot(const std::string& root);

// Writes `content` to `path`, creating missing parent folders.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

// The value as JSON text with each number's kind before it (u unsigned, i signed, d double):
// equal texts mean values equal in kind as well as in value, which Json's == does not tell
// apart (it holds 1u == 1 == 1.0).
std::string typedJson(const platform::Json& value);

// Where the child's standard output goes.
enum class StandardOutput {
    kCaptured,   // a pipe read into Outcome::out
    kClosed,     // no descriptor 1 at all
    kFull,       // /dev/full: every write fails
    kReaderGone  // a pipe whose reading end is closed before the child starts
};

struct Invocation {
    std::vector<std::string> argv;           // argv[0] is the program to run
    std::string input;                       // written to standard input, then closed
    std::map<std::string, std::string> env;  // set (or, when empty, unset) in the child
    std::string cwd;                         // working folder of the child; empty: inherit
    int openFileLimit = 0;                   // RLIMIT_NOFILE of the child; 0: inherited
    int cpus = 0;  // the child runs on the first that many CPUs the test may use; 0: all
    StandardOutput output = StandardOutput::kCaptured;
    int timeLimitSeconds = 120;  // the child is killed, and run throws, when it lasts longer
};

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the child's largest resident set
};

// Runs the program as a shell starts it: every signal at its default action and none
// blocked. A program still running after its time limit is killed, and std::runtime_error
// names it.
Outcome run(const Invocation& invocation);

// Runs the call on one CPU, where the programs hash on one thread, and then on every CPU the
// test may use, where they may hash on several; a difference in exit status or output fails
// the test. Returns the outcome on every CPU.
Outcome runOnOneAndEveryCpu(const Invocation& invocation);

// `call` run as the unprivileged user `user` (by default 65534, "nobody"), to whom the folder
// `owned` and everything in it are handed first (tests run as root, for whom no permission is
// ever missing).
Invocation asUnprivileged(const std::string& owned, Invocation call, int user = 65534);

// `body` run in a child process of this one as the unprivileged user `user`, to whom the folder
// `owned` and everything in it are handed first; returns what `body` returned. A `body` that
// throws, or a child that ends any other way, throws std::runtime_error saying so.
std::string runUnprivileged(const std::string& owned, const std::function<std::string()>& body,
                            int user = 65534);

// A locale for CompiledLocales: its name, the locale source it is made from
// (/usr/share/i18n/locales) and its character map (/usr/share/i18n/charmaps).
struct LocaleSource {
    std::string name;
    std::string source;
    std::string charmap;
};

// Locales compiled with localedef into a fresh folder, from which a process loads them through
// LOCPATH: a machine often has no locale installed but C and C.UTF-8.
class CompiledLocales {
  public:
    explicit CompiledLocales(const std::vector<LocaleSource>& locales);
    const std::string& path() const { return folder_.path(); }

  private:
    TempDir folder_;
};

}  // namespace testsupport
