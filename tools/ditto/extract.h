#pragma once

#include <stdexcept>
#include <string>

namespace ditto {

// Anything that stops an extraction; reported as one line, exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Extracts the zip archive at `archivePath` into the existing folder `destination`. Refuses
// absolute names, "..", writes through symbolic links, and entries other than regular files,
// folders and symbolic links; keeps permission bits (mode & 0777) but never owners.
void extractZip(const std::string& archivePath, const std::string& destination);

}  // namespace ditto
