// velmora-helper: the panel's native helper. It reads one JSON request on standard input
// and writes one JSON line on standard output; the exit status is always 0.
#include <csignal>

#include "helper/frame.h"
#include "platform/standard_streams.h"

int main() {
    platform::reserveStandardDescriptors();
    // A panel that stops reading must not turn the answer into a death by signal: the write
    // fails instead and the helper still exits with status 0.
    std::signal(SIGPIPE, SIG_IGN);
    return helper::Main().run();
}
