// What one build of the installer pins: the digests of its two packed files, the programs it
// runs to unpack the archive and to check a code signature, and the one release it accepts.
// The installer bundle's build generates the shipped value from the bundled files; tests and
// benchmarks make their own for the payloads they pack.
#pragma once

#include <cstdint>
#include <string>

namespace installer {

struct InstallerBuild {
    std::string payloadSHA;      // SHA-256 of "payload.zip", 64 lower-case hex digits
    std::string verifierSHA;     // SHA-256 of "velmora-release-verify", likewise
    std::string ditto;           // absolute path of the program that unpacks the archive
    std::string codesign;        // absolute path of the program that checks code signatures
    std::string releaseVersion;  // the version the unpacked release must report, "1.1.7"
    std::string helperVersion;   // its helper version, "2.0.0"
    std::int64_t helperAbi;      // its helper interface version, 2
    std::string channel;         // its channel, "assisted"
};

}  // namespace installer
