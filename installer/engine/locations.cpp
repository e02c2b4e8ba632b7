#include "installer/engine/locations.h"

#include "installer/engine/release_manifest.h"
#include "installer/engine/support_folder.h"
#include "platform/files.h"
#include "platform/uuid.h"

namespace installer {
namespace {

std::string helper(const std::string& resources, const std::string& name) {
    return platform::standardizePath(platform::joinPath(resources, "../Helpers/" + name));
}

}  // namespace

Locations::Locations(const std::string& resources, const std::string& home)
    : extensions(extensionsFolderOf(home)),
      support(supportFolderOf(home)),
      lockFile(lockFileOf(support)),
      backups(backupsFolderOf(support)),
      payload(platform::joinPath(resources, "payload.zip")),
      verifier(platform::joinPath(resources, "velmora-release-verify")),
      ditto(helper(resources, "ditto")),
      codesign(helper(resources, "codesign")),
      staging(platform::joinPath(extensions, ".velmora-install-" + platform::randomUuid())),
      stagedExtension(platform::joinPath(staging, "extension")),
      stagedEnvelope(platform::joinPath(staging, kEnvelopeFile)),
      stagedHelper(platform::joinPath(stagedExtension, kHelperFile)),
      payloadCopy(platform::joinPath(staging, "payload.zip")),
      verifierCopy(platform::joinPath(staging, "velmora-release-verify")),
      dittoCopy(platform::joinPath(staging, "ditto")),
      codesignCopy(platform::joinPath(staging, "codesign")),
      installedPanel(platform::joinPath(extensions, kPanelFolder)),
      installedEnvelope(platform::joinPath(extensions, kEnvelopeFile)) {}

}  // namespace installer
