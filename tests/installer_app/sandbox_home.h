// A home folder for the real installer program of the bundle the build made, whose own
// Applications folder holds a Photoshop 2026 stand-in. Included by test programs that define
// VELMORA_INSTALLER_BUNDLE.
#pragma once

#include <string>
#include <vector>

#include "bundle_fixture.h"
#include "support/support.h"

namespace testsupport {

inline const std::string kBundle = VELMORA_INSTALLER_BUNDLE;
inline const std::string kProgram = "Contents/MacOS/velmora-installer";

class SandboxHome {
  public:
    explicit SandboxHome(bool withPhotoshop = true) {
        if (withPhotoshop) {
            writeBundle(home_ / "Applications", {"Adobe Photoshop 2026/Adobe Photoshop 2026.app",
                                                 "com.adobe.Photoshop", "27.0"});
        }
    }

    // The program of `bundle` with --unattended.
    Outcome install(const std::string& bundle = kBundle,
                    StandardOutput output = StandardOutput::kCaptured) const {
        return testsupport::run(invocation(bundle, output));
    }

    // The program of the built bundle with `arguments`.
    Outcome run(const std::vector<std::string>& arguments) const {
        return testsupport::run(invocation(kBundle, StandardOutput::kCaptured, arguments));
    }

    // The Qt platform is forced to X11 with no display to reach: loading any window-system
    // plugin would end the program.
    Invocation invocation(const std::string& bundle = kBundle,
                          StandardOutput output = StandardOutput::kCaptured,
                          const std::vector<std::string>& arguments = {"--unattended"}) const {
        Invocation call{.argv = {bundle + "/" + kProgram},
                        .env = {{"HOME", home_.path()},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"DISPLAY", ""},
                                {"WAYLAND_DISPLAY", ""}},
                        .output = output};
        call.argv.insert(call.argv.end(), arguments.begin(), arguments.end());
        return call;
    }

    const std::string& path() const { return home_.path(); }

    std::string extensions() const {
        return home_ / "Library/Application Support/Adobe/CEP/extensions";
    }
    std::string support() const { return home_ / "Library/Application Support/Velmora Installer"; }
    std::string lockFile() const { return support() + "/install.lock"; }
    std::string history() const { return support() + "/history.jsonl"; }

  private:
    TempDir home_;
};

}  // namespace testsupport
