// velmora-helper: the panel's native helper. It reads one JSON request on standard input
// and writes one JSON line on standard output; the exit status is always 0.
#include "helper/frame.h"

int main() {
    return helper::Main().run();
}
