// Where one install reads and writes: the home folder's extensions and support folders, the
// bundle's packed files and helper programs, the staging folder and the installed items.
#pragma once

#include <string>

namespace installer {

// Every location of one install, computed at its start without touching the disk.
struct Locations {
    Locations(const std::string& resources, const std::string& home);

    std::string extensions, support, lockFile, backups;  // under the home folder
    std::string payload, verifier;                       // packed in the resources folder
    std::string ditto, codesign;  // carried in the bundle's Helpers folder beside Resources
    std::string staging, stagedExtension, stagedEnvelope, stagedHelper;
    // The copies of the packed files in the staging folder, the only ones used once made.
    std::string payloadCopy, verifierCopy, dittoCopy, codesignCopy;
    std::string installedPanel, installedEnvelope;
};

}  // namespace installer
