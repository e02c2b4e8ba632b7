#pragma once

#include <string>

#include "tools/common/tool_error.h"

namespace ditto {

// Anything that stops an extraction, besides platform errors; reported as one line, exit
// status 1.
using Failure = tools::ToolError;

// Extracts the zip archive at `archivePath` into the existing folder `destination`. Refuses
// absolute names, "..", writes through symbolic links, and entries other than regular files,
// folders and symbolic links; keeps permission bits (mode & 0777) but never owners. The
// process's working folder and umask are changed while it runs and put back afterwards, and its
// LC_CTYPE is set to C.UTF-8 (names are converted through it).
void extractZip(const std::string& archivePath, const std::string& destination);

}  // namespace ditto
