// Application bundles as the system's bundle services read them: a folder whose
// Contents/Info.plist (an XML or binary property list) names the bundle, and the resources
// folder of the bundle the running program lies in.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct BundleInfo {
    std::string identifier;    // CFBundleIdentifier; empty when absent or not a string
    std::string shortVersion;  // CFBundleShortVersionString; empty when absent or not a string
};

// The Info dictionary of the bundle folder `bundle`, read from Contents/Info.plist opened
// without following a final link. nullopt when that file is not a regular file, is larger than
// 1 MiB, or is not a property list holding a dictionary. Open and read errors (a missing file
// among them) throw std::system_error.
std::optional<BundleInfo> readBundleInfo(const std::string& bundle);

// The resources folder of the bundle that holds the running executable
// (X.app/Contents/MacOS/program beside X.app/Contents/Resources): the folder of the
// executable's real path joined with "../Resources", cleaned. Found through the real path, so
// a copied bundle finds its own resources and a link to the program finds the bundle it points
// into. nullopt when the executable's path cannot be read or resolved.
std::optional<std::string> mainBundleResources();

}  // namespace platform
