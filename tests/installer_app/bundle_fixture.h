// Application bundles written into fake "Applications" folders, with an XML or a binary
// Info.plist.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

struct FakeBundle {
    std::string path;  // the bundle folder, relative to the root it is written under
    std::string identifier;
    std::optional<std::string> shortVersion;  // absent: no CFBundleShortVersionString
    bool binary = false;                      // a binary property list instead of XML
};

// Writes `bundle` under `root`: the folder, Contents/Info.plist and Contents/MacOS/.
void writeBundle(const std::string& root, const FakeBundle& bundle);

}  // namespace testsupport
