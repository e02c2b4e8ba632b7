// The installer bundle made by the build: its pinned constants are the digests of the very
// files it carries, and it installs its release.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "installer/bundle/shipped_build.h"
#include "installer/engine/installer.h"
#include "installer/engine/sha.h"
#include "support/support.h"

namespace installer {
namespace {

const std::string kResources = VELMORA_INSTALLER_RESOURCES;
const std::string kHelpers = kResources + "/../Helpers/";

TEST(ShippedBuild, PinsTheBundledFiles) {
    const InstallerBuild& build = shippedBuild();
    EXPECT_EQ(build.payloadSHA, sha(kResources + "/payload.zip"));
    EXPECT_EQ(build.verifierSHA, sha(kResources + "/velmora-release-verify"));
    // Each helper program is the bundled file, pinned, or the system program the build
    // settings name, run where it is.
    for (const auto& [program, name, system] :
         {std::tuple(build.ditto, "ditto", VELMORA_INSTALLER_SYSTEM_DITTO),
          std::tuple(build.codesign, "codesign", VELMORA_INSTALLER_SYSTEM_CODESIGN)}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(program.system, system);
        if (program.bundled()) {
            EXPECT_EQ(program.sha, sha(kHelpers + name));
        }
    }
    EXPECT_EQ(build.releaseVersion, "1.1.7");
    EXPECT_EQ(build.helperVersion, "2.0.0");
    EXPECT_EQ(build.helperAbi, 2);
    EXPECT_EQ(build.channel, "assisted");
    EXPECT_TRUE(std::filesystem::exists(kResources + "/Huong_dan_cai_dat.html"));
}

TEST(ShippedBuild, InstallsItsRelease) {
    testsupport::TempDir home;
    InstallResult result = Installer(shippedBuild()).install(kResources, home.path(), {});
    std::string envelope = home /
                           "Library/Application Support/Adobe/CEP/extensions/"
                           "VelmoraPanel.release.json";
    testsupport::Outcome verified =
        testsupport::run({{VELMORA_VERIFY, envelope, result.installed}});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out.find(R"("version":"1.1.7")"), std::string::npos);
}

}  // namespace
}  // namespace installer
