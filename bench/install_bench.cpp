// The install benchmark's driver: one install through the engine, with the build constants
// given on the command line, so that the benchmark pins a payload of its own making.
//
//   velmora-install-bench RESOURCES HOME PAYLOAD_SHA VERIFIER_SHA DITTO CODESIGN
#include <exception>
#include <iostream>

#include "installer/engine/installer.h"

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: velmora-install-bench RESOURCES HOME PAYLOAD_SHA VERIFIER_SHA "
                     "DITTO CODESIGN\n";
        return 2;
    }
    // DITTO and CODESIGN are run where they are, as system programs.
    installer::InstallerBuild build{
        argv[3], argv[4], {"", argv[5]}, {"", argv[6]}, "1.1.7", "2.0.0", 2, "assisted", ""};
    try {
        installer::InstallResult result =
            installer::Installer(build).install(argv[1], argv[2], [](const std::string&) {});
        std::cout << "installed " << result.installed;
        if (result.backup) std::cout << ", backup " << *result.backup;
        std::cout << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
