// velmora_test_pack_payload --root DIR --envelope FILE --out ZIP: packs a payload as
// `velmora-release payload` does, without proving the envelope and the folder first, so that
// the tests can make the payloads the build's proof and the installer must refuse. A program
// of its own, as the packing sets its process's time zone and character set.
#include "tool_main.h"
#include "tools/velmora-release/payload.h"

int main(int argc, char** argv) {
    return tools::runTool({"velmora_test_pack_payload",
                           "usage: velmora_test_pack_payload --root DIR --envelope FILE --out ZIP",
                           velmora_release::payloadWithoutCheck},
                          argc, argv);
}
