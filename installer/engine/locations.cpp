/*
 * Derives every path of an install from two roots, the bundle's resources folder and the home
 * folder. The staging folder lies inside the extensions folder, next to the places its panel and
 * envelope are moved to.
 */
#include "installer/engine/locations.h"

#include "installer/engine/pinned_files.h"
#include "installer/engine/release_manifest.h"
#include "installer/engine/support_folder.h"
#include "platform/files.h"

namespace installer {
namespace {

// The bundle's helper programs, in the folder beside its resources.
std::string helper(const std::string& resources, const std::string& name) {
    // With resources at "/X.app/Contents/Resources", the path climbs to "Contents" and comes down
    // into the helpers folder beside it; standardizing removes the "..".
    std::string relative = std::string("../") + format::kBundleHelpers + "/" + name;
    return platform::standardizePath(platform::joinPath(resources, relative));
}

}  // namespace

// Members are initialized in the order the header declares them, and later ones are built from
// earlier ones: extensions before staging, staging before the staged items and copies, support
// before lockFile and backups. Keep that order when adding a member. The staging name is drawn
// once, so all paths below it agree.
Locations::Locations(const std::string& resources, const std::string& home)
    : extensions(extensionsFolderOf(home)),
      support(supportFolderOf(home)),
      lockFile(lockFileOf(support)),
      backups(backupsFolderOf(support)),
      payload(platform::joinPath(resources, format::kPayloadFile)),
      verifier(packedVerifierOf(resources)),
      ditto(helper(resources, "ditto")),
      codesign(helper(resources, "codesign")),
      staging(platform::joinPath(extensions, newStagingName())),
      stagedExtension(platform::joinPath(staging, format::kPayloadExtension)),
      stagedEnvelope(platform::joinPath(staging, kEnvelopeFile)),
      stagedHelper(platform::joinPath(stagedExtension, kHelperFile)),
      payloadCopy(platform::joinPath(staging, format::kPayloadFile)),
      verifierCopy(platform::joinPath(staging, format::kVerifierProgram)),
      dittoCopy(platform::joinPath(staging, "ditto")),
      codesignCopy(platform::joinPath(staging, "codesign")),
      installedPanel(platform::joinPath(extensions, kPanelFolder)),
      installedEnvelope(platform::joinPath(extensions, kEnvelopeFile)) {}

}  // namespace installer
