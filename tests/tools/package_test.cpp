// The tools' installation, which the Debian package holds under /usr: the four programs and
// their READMEs, nothing else, each program byte for byte the built one and working from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::TempDir;

// The installation is made with `cmake --install` rather than by cpack: the same install rules
// fill the package, and running dpkg-shlibdeps over the programs for every test run would cost
// seconds for what scripts/ship-check proves on the package itself.
TEST(Package, InstallsTheFourToolsAndTheirReadmesOnly) {
    TempDir dir;
    Outcome installed =
        testsupport::run({{VELMORA_CMAKE, "--install", VELMORA_BUILD_DIR, "--prefix", "/usr"},
                          "",
                          {{"DESTDIR", dir / "root"}}});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "root")) {
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), dir / "root"));
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{
                         "usr/bin/codesign",
                         "usr/bin/ditto",
                         "usr/bin/velmora-release",
                         "usr/bin/velmora-release-verify",
                         "usr/share/doc/velmora-release-tools/release/README.md",
                         "usr/share/doc/velmora-release-tools/tools/README.md",
                     }));

    // Installing leaves the programs' bytes as built: the verifier keeps its code signature.
    for (std::string built :
         {VELMORA_RELEASE_TOOL, VELMORA_VERIFY, VELMORA_CODESIGN_TOOL, VELMORA_DITTO}) {
        std::string name = fs::path(built).filename();
        std::string copy = dir / ("root/usr/bin/" + name);
        EXPECT_EQ(testsupport::readFile(copy), testsupport::readFile(built)) << name;
        Outcome version = testsupport::run({{copy, "--version"}});
        EXPECT_EQ(version.out, name + " " + VELMORA_VERSION + "\n") << version.err;
    }
}

}  // namespace
