/*
 * Answers both questions with the engine's `namesPhotoshop` test, once over a given process list
 * and once over the folders that a walk of the roots reports. Nothing is kept between calls, so an
 * answer holds only for the moment of asking.
 */
#include "installer/app/photoshop.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "installer/engine/photoshop_name.h"
#include "platform/app_bundle.h"
#include "platform/package_walk.h"

namespace installer::app {
namespace {

bool isApplication(std::string_view name) {
    // Something must stand before the suffix: "A.app" passes, a bare ".app" does not. The size
    // test also keeps `size() - 4` from wrapping around on shorter names.
    return name.size() > 4 && name.substr(name.size() - 4) == ".app";
}

bool isPhotoshop2026(const std::string& bundle) {
    std::optional<platform::BundleInfo> info;
    try {
        info = platform::readBundleInfo(bundle);
    } catch (const std::system_error&) {
        return false;  // no readable Info.plist: not a bundle that can be opened
    }
    // The point belongs to the prefix: "27.1" matches, "270.1" and a bare "27" do not.
    return info && namesPhotoshop(info->identifier) && info->shortVersion.rfind("27.", 0) == 0;
}

}  // namespace

bool photoshopRunning(const std::vector<platform::RunningProcess>& processes) {
    return std::any_of(processes.begin(), processes.end(), [](const platform::RunningProcess& p) {
        return namesPhotoshop(p.identifier) || namesPhotoshop(p.name);
    });
}

std::optional<std::string> photoshop2026Installed(const std::vector<std::string>& roots) {
    std::optional<std::string> found;
    for (const std::string& root : roots) {
        platform::walkSkippingPackages(root, [&](const platform::PackageWalkEntry& entry) {
            // `!found` comes last, so later bundles are still read but cannot replace the first
            // match.
            if (entry.folder && isApplication(entry.name) && isPhotoshop2026(entry.path) &&
                !found) {
                found = entry.path;
            }
        });
    }
    return found;
}

}  // namespace installer::app
