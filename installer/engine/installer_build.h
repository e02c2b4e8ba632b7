// What one build of the installer pins: the digests of its two packed files, the programs it
// runs to unpack the archive and to check a code signature, and the one release it accepts.
// The installer bundle's build generates the shipped value from the bundled files and the
// release identity from the payload's signed manifest; tests and benchmarks make their own
// for the payloads they pack.
#pragma once

#include <cstdint>
#include <string>

namespace installer {

// A program the installer runs: one the bundle carries in "Contents/Helpers", pinned by its
// digest and run only from its copy in the staging folder, or a system program named by
// absolute path, run where it is.
struct HelperProgram {
    std::string sha;     // SHA-256 of the bundled program; empty for a system program
    std::string system;  // absolute path of the system program; empty for a bundled one

    bool bundled() const { return system.empty(); }
};

struct InstallerBuild {
    std::string payloadSHA;      // SHA-256 of "payload.zip", 64 lower-case hex digits
    std::string verifierSHA;     // SHA-256 of "velmora-release-verify", likewise
    HelperProgram ditto;         // the program that unpacks the archive, "ditto"
    HelperProgram codesign;      // the program that checks code signatures, "codesign"
    std::string releaseVersion;  // the version the unpacked release must report, "1.1.7"
    std::string helperVersion;   // its helper version, "2.0.0"
    std::int64_t helperAbi;      // its helper interface version, 2
    std::string channel;         // its channel, "assisted"
    // For a "customer" release, the Apple team whose Developer ID signature its helper must
    // bear, required of the verifier; empty for the other channels.
    std::string team;
};

}  // namespace installer
