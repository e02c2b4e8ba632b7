// The two questions about Photoshop asked before an installation: the search of the
// application folders for Photoshop 2026, and the running-Photoshop check.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "bundle_fixture.h"
#include "installer/app/photoshop.h"
#include "support/support.h"

namespace installer::app {
namespace {

using testsupport::FakeBundle;

// A case's name as a test name: letters and digits, the rest as "_".
template <typename Info>
std::string caseName(const Info& info) {
    // GoogleTest takes only letters, digits and underscores here, so "27.1.2" becomes "27_1_2".
    // Two cases whose names differ only in other characters would get the same test name, which
    // GoogleTest refuses.
    std::string name = info.param.name;
    for (char& c : name) {
        // The cast matters for bytes above 127: where char is signed they would be negative, which
        // std::isalnum does not accept.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

struct Placed {
    // Used as the index into the test's `roots`, so the order there must stay the same.
    int root;  // 0: the system's Applications, 1: the user's
    FakeBundle bundle;
};

struct SearchCase {
    const char* name;
    std::vector<Placed> bundles;
    // Whether anything is found, not which bundle; the path itself is compared in
    // PhotoshopSearchPassesOver.
    bool found;
};

const char* kId = "com.adobe.Photoshop";

// The version must have 27 as its whole first number: "27.0" and "27.1.2" count, while "270.1" is
// there to catch a comparison of the first two characters alone. The identifier decides with it,
// not the bundle's name: "PS.app" is found by its identifier, and a bundle named Adobe Photoshop
// 2026 with a Lightroom identifier is not. Plain folders are searched, but not applications,
// frameworks or hidden folders.
const SearchCase kSearchCases[] = {
    {"27.0", {{0, {"Adobe Photoshop 2026.app", kId, "27.0"}}}, true},
    {"27.1.2", {{0, {"Adobe Photoshop 2026.app", kId, "27.1.2"}}}, true},
    {"26.5", {{0, {"Adobe Photoshop 2025.app", kId, "26.5"}}}, false},
    {"270.1", {{0, {"Adobe Photoshop.app", kId, "270.1"}}}, false},
    {"no short version", {{0, {"Adobe Photoshop 2026.app", kId, std::nullopt}}}, false},
    {"binary Info.plist", {{0, {"Adobe Photoshop 2026.app", kId, "27.0", true}}}, true},
    {"identifier in another case", {{0, {"PS.app", "COM.ADOBE.PHOTOSHOP", "27.0"}}}, true},
    {"27 without photoshop in the identifier",
     {{0, {"Adobe Photoshop 2026.app", "com.adobe.lightroom", "27.0"}}},
     false},
    {"only in the user's Applications", {{1, {"Adobe Photoshop 2026.app", kId, "27.0"}}}, true},
    {"inside a product folder",
     {{0, {"Adobe Photoshop 2026/Adobe Photoshop 2026.app", kId, "27.0"}}},
     true},
    {"nested inside another application",
     {{0, {"Adobe Creative Cloud.app", "com.adobe.acc", "6.0"}},
      {0, {"Adobe Creative Cloud.app/Contents/Adobe Photoshop 2026.app", kId, "27.0"}}},
     false},
    {"nested inside a framework",
     {{0, {"Tools/Kit.framework/Adobe Photoshop 2026.app", kId, "27.0"}}},
     false},
    {"in a hidden folder", {{0, {".staging/Adobe Photoshop 2026.app", kId, "27.0"}}}, false},
    {"a hidden bundle", {{0, {".Adobe Photoshop 2026.app", kId, "27.0"}}}, false},
    {"several, one of them 27",
     {{0, {"Adobe Photoshop 2024.app", kId, "25.12"}},
      {0, {"Adobe Photoshop 2025.app", kId, "26.5"}},
      {1, {"Adobe Photoshop 2026.app", kId, "27.0.1"}},
      {1, {"Adobe Photoshop Beta.app", kId, "28.0"}}},
     true},
    {"nothing installed", {}, false},
};

class PhotoshopSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(PhotoshopSearch, FindsOnlyAPhotoshop2026) {
    testsupport::TempDir top;
    std::vector<std::string> roots{top / "Applications", top / "home/Applications"};
    // Both roots exist even when a case puts nothing in them, so "nothing installed" is about
    // empty folders; a missing root is tested separately below.
    for (const std::string& root : roots) std::filesystem::create_directories(root);
    for (const Placed& placed : GetParam().bundles) {
        testsupport::writeBundle(roots[placed.root], placed.bundle);
    }
    EXPECT_EQ(photoshop2026Installed(roots).has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Trees, PhotoshopSearch, testing::ValuesIn(kSearchCases),
                         caseName<testing::TestParamInfo<SearchCase>>);

// A missing root, a bundle that is a file, an Info.plist that is not a property list, and
// links to a folder holding Photoshop or to Photoshop itself are passed over; a bundle listed
// after them is found.
TEST(PhotoshopSearchPassesOver, WhatCannotBeRead) {
    testsupport::TempDir top;
    std::string root = top / "Applications";
    // A Photoshop that would count, placed outside the searched roots, so that only the two links
    // below lead to it. Were either followed, the first expectation would fail.
    testsupport::writeBundle(top / "elsewhere", {"Adobe Photoshop 2026.app", kId, "27.0"});
    testsupport::writeFile(root + "/Broken.app/Contents/Info.plist", "not a property list");
    testsupport::writeFile(root + "/File.app", "a file named like a bundle");
    std::filesystem::create_symlink(top / "elsewhere", root + "/Linked");
    std::filesystem::create_symlink(top / "elsewhere/Adobe Photoshop 2026.app",
                                    root + "/Adobe Photoshop Link.app");
    // The missing root comes first, so a search that stopped at it would miss the bundle added
    // later.
    std::vector<std::string> roots{top / "missing", root};
    EXPECT_EQ(photoshop2026Installed(roots), std::nullopt);

    // The same root is searched again with the unreadable entries still in place. "Z" comes after
    // them in name order, so they are met first by a search that goes by name.
    testsupport::writeBundle(root, {"Z/Adobe Photoshop 2026.app", kId, "27.0"});
    EXPECT_EQ(photoshop2026Installed(roots), root + "/Z/Adobe Photoshop 2026.app");
}

// A process as the platform names it: its executable under a fresh folder, where the case's
// bundle (if any) is written first.
struct RunningCase {
    const char* name;
    std::string executable;  // relative to the folder; empty: the path cannot be read
    std::optional<FakeBundle> bundle;
    std::string processName;  // /proc/PID/comm
    bool running;
};

// An identifier, where there is one, settles the matter: Photoshop.app with "com.example.viewer"
// is not running Photoshop, although its program's file is named Photoshop. Without one, the file
// name or the process name is enough, as for "opt/adobe/bin/ps" with the process name "Adobe
// Photoshop". Folder names above the program or its bundle never count.
const RunningCase kRunningCases[] = {
    {"by the identifier of its bundle", "Adobe 2026/Adobe.app/Contents/MacOS/Adobe",
     FakeBundle{"Adobe 2026/Adobe.app", kId, "27.0"}, "Adobe", true},
    {"by its file name outside a bundle", "opt/bin/Photoshop", std::nullopt, "ps", true},
    {"by its file name when its bundle has no identifier", "Adobe.app/Contents/MacOS/photoshop",
     FakeBundle{"Adobe.app", ""}, "ps", true},
    {"by name when the identifier lacks it", "opt/adobe/bin/ps", std::nullopt, "Adobe Photoshop",
     true},
    {"by name when the path is unknown", "", std::nullopt, "PHOTOSHOP", true},
    {"not by the folders above a program", "Photoshop tools/bin/foo", std::nullopt, "foo", false},
    {"not by the folders above a bundle",
     "Photoshop plugins/Velmora Installer.app/Contents/MacOS/velmora-installer",
     FakeBundle{"Photoshop plugins/Velmora Installer.app", "vn.velmora.installer"},
     "velmora-installe", false},
    {"not by the name of a bundle with another identifier",
     "Photoshop.app/Contents/MacOS/Photoshop", FakeBundle{"Photoshop.app", "com.example.viewer"},
     "viewer", false},
    {"neither", "usr/bin/gimp", std::nullopt, "gimp", false},
};

class RunningPhotoshop : public testing::TestWithParam<RunningCase> {};

TEST_P(RunningPhotoshop, IsFoundByIdentifierThenNameInAnyCase) {
    const RunningCase& c = GetParam();
    testsupport::TempDir top;
    // Written before the process list is made, because programIdentifier() below has to find the
    // bundle on disk.
    if (c.bundle) testsupport::writeBundle(top.path(), *c.bundle);
    // An unknown path has to stay empty; joined to the folder, it would name a place on disk.
    std::string executable = c.executable.empty() ? "" : top / c.executable;
    // An unrelated process stands first, so the check has to look beyond the first entry, and a
    // case expecting false shows that neither process matches.
    std::vector<platform::RunningProcess> processes{
        {2, "/usr/bin/bash", "bash", "bash"},
        {1, executable, c.processName, platform::programIdentifier(executable)}};
    EXPECT_EQ(photoshopRunning(processes), c.running);
}

INSTANTIATE_TEST_SUITE_P(Processes, RunningPhotoshop, testing::ValuesIn(kRunningCases),
                         caseName<testing::TestParamInfo<RunningCase>>);

}  // namespace
}  // namespace installer::app
