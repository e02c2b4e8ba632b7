/*
 * Runs the helper's verifyInventory against real release folders on disk and compares how each
 * call ended, as the text outcomeOf makes of it. A case builds a complete release folder, may
 * change it, takes a manifest of it, may change it again, and then verifies. A change made ahead
 * of the manifest is therefore described by it, while one made afterwards is a difference that
 * verification has to judge. Small functions return these changes as callable values, so a table
 * row can state its whole scenario.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "helper/helper.h"
#include "outcome.h"
#include "support/helper_fixture.h"
#include "support/support.h"

namespace helpertest {
namespace {

namespace fs = std::filesystem;
using TreeChange = std::function<void(const std::string& root)>;

// One row of the table. Either change may be left empty as {}, and verify then skips that step.
struct InventoryCase {
    std::string name;
    TreeChange before;  // applied to the folder before its manifest is made
    TreeChange after;   // applied to the folder once the manifest is made
    std::string outcome;
};

// GoogleTest finds this overload by its argument's type and uses it to show the parameter of a
// failed case; a std::function has no readable form of its own.
void PrintTo(const InventoryCase& test, std::ostream* out) {
    *out << test.name;
}

// GoogleTest constructs a new fixture for each test, so every row starts with its own folder and
// helper.
class VerifyInventoryTest : public testing::TestWithParam<InventoryCase> {
  protected:
    // Returns the outcome text of one verification. Only the helper's call runs inside outcomeOf:
    // an exception from a change, such as a link whose name is taken, leaves this method and fails
    // the test instead of passing as kOtherError.
    std::string verify(const TreeChange& before, const TreeChange& after) {
        std::string root = dir_ / "VelmoraPanel";
        writeReleaseFiles(root);
        if (before) before(root);
        // The manifest must be taken between the two changes. Taken later, it would describe an
        // edited index.html as correct and the row could no longer fail as expected.
        Json manifest = Json::parse(manifestOf(root));
        if (after) after(root);
        return outcomeOf([&] { helper_.verifyInventory(manifest, root); });
    }

    testsupport::TempDir dir_;
    helper::Helper helper_;
};

TEST_P(VerifyInventoryTest, ComparesTheFolderWithTheInventory) {
    EXPECT_EQ(verify(GetParam().before, GetParam().after), GetParam().outcome);
}

// Captures by copy, because the returned change runs long after the arguments, often temporaries
// of a table row, are gone.
TreeChange write(const std::string& relative, const std::string& content) {
    return [=](const std::string& root) { testsupport::writeFile(root + "/" + relative, content); };
}

// Removes a file or a folder with its contents. An empty relative path leaves only the root and a
// slash, which removes the release folder itself.
TreeChange remove(const std::string& relative) {
    return [=](const std::string& root) { fs::remove_all(root + "/" + relative); };
}

// The target is stored as written and resolved from the folder that holds the link: link("js",
// "host") makes js point to the host folder beside it.
TreeChange link(const std::string& relative, const std::string& target) {
    return [=](const std::string& root) { fs::create_symlink(target, root + "/" + relative); };
}

// Applies the changes in the order given, which matters: a link cannot be created while its name
// is taken, so a row removes index.html before linking it.
TreeChange all(std::vector<TreeChange> changes) {
    return [=](const std::string& root) {
        for (const TreeChange& change : changes) change(root);
    };
}

// Moves the host folder beside the root and links it back into place.
void hostThroughLink(const std::string& root) {
    // The rename has to come first to free the name. The link's "../outside" is resolved from the
    // root and so reaches the moved folder, leaving the same files readable under host/.
    fs::rename(root + "/host", root + "/../outside");
    fs::create_symlink("../outside", root + "/host");
}

// The same visible name in two Unicode spellings: one code point for the accented letter (C3 A9, 9
// bytes in all), or a plain e followed by a combining accent (CC 81, 10 bytes in all).
const std::string kNfc = "caf\xC3\xA9.txt";
const std::string kNfd = "cafe\xCC\x81.txt";

// The two edits of index.html differ in length: 16 bytes expect "Release file changed", 17 bytes
// expect "Missing or unsafe release file". A row with both an edited and an unlisted file fixes
// which fault is reported. RequiredFilesUnlisted removes its folders before the manifest is made,
// so manifest and folder agree and the refusal concerns what the inventory lacks.
INSTANTIATE_TEST_SUITE_P(
    Folders, VerifyInventoryTest,
    testing::Values(
        InventoryCase{"Intact", {}, {}, kReturned},
        InventoryCase{
            "ExemptFilesAndEmptyFolders",
            {},
            all({write("META-INF/signatures.xml", "x"), write("META-INF/manifest.xml", "x"),
                 [](const std::string& root) { fs::create_directories(root + "/empty"); }}),
            kReturned},
        // Only those two names are exempt: not another file of their folder, not a longer
        // name, not another letter case.
        InventoryCase{"UnlistedOtherMetaInfFile",
                      {},
                      write("META-INF/other.xml", "x"),
                      "RELEASE Unexpected runtime file: META-INF/other.xml"},
        InventoryCase{"UnlistedLongerExemptName",
                      {},
                      write("META-INF/manifest.xml.bak", "x"),
                      "RELEASE Unexpected runtime file: META-INF/manifest.xml.bak"},
        InventoryCase{"UnlistedExemptNameInLowerCase",
                      {},
                      write("meta-inf/manifest.xml", "x"),
                      "RELEASE Unexpected runtime file: meta-inf/manifest.xml"},
        InventoryCase{
            "OtherSpellingOnDisk", write(kNfc, "x"),
            [](const std::string& root) { fs::rename(root + "/" + kNfc, root + "/" + kNfd); },
            kReturned},
        InventoryCase{"EditedFile",
                      {},
                      write("index.html", "<!DOCTYPE html>\n"),
                      "RELEASE Release file changed"},
        InventoryCase{"EditedFileBeforeUnlistedFile",
                      {},
                      all({write("index.html", "<!DOCTYPE html>\n"), write(".DS_Store", "x")}),
                      "RELEASE Release file changed"},
        InventoryCase{"LongerFile",
                      {},
                      write("index.html", "<!doctype html>\n\n"),
                      "RELEASE Missing or unsafe release file"},
        InventoryCase{"ListedLink",
                      {},
                      all({write("copy.html", "<!doctype html>\n"), remove("index.html"),
                           link("index.html", "copy.html")}),
                      "RELEASE Missing or unsafe release file"},
        InventoryCase{"ListedFolder",
                      {},
                      all({remove("index.html"), write("index.html/a", "")}),
                      "RELEASE Missing or unsafe release file"},
        InventoryCase{"ListedThroughLinkedFolder",
                      {},
                      hostThroughLink,
                      "RELEASE Missing or unsafe release file"},
        InventoryCase{"ListedFileMissing", {}, remove("index.html"), kOtherError},
        InventoryCase{"UnlistedFile",
                      {},
                      write("host/.DS_Store", "x"),
                      "RELEASE Unexpected runtime file: host/.DS_Store"},
        InventoryCase{
            "UnlistedLinkInside", {}, link("js", "host"), "RELEASE Runtime symlink prohibited"},
        InventoryCase{"RequiredFilesUnlisted",
                      all({remove("native"), remove("host")}),
                      {},
                      "RELEASE Incomplete runtime inventory"},
        InventoryCase{"RootMissing", {}, remove(""), "RELEASE Missing runtime root"}),
    [](const testing::TestParamInfo<InventoryCase>& info) { return info.param.name; });

// Linux keeps two canonically equivalent names apart; the original file system does not, so
// the second spelling is a file that the inventory does not describe.
TEST_F(VerifyInventoryTest, RefusesASecondSpellingOfAListedName) {
    // The manifest knows one spelling and the folder then holds both. Either may be named in the
    // message, so the test does not depend on which of the two is met first.
    std::string outcome = verify(write(kNfc, "x"), write(kNfd, "x"));
    EXPECT_THAT(outcome, testing::AnyOf("RELEASE Unexpected runtime file: " + kNfc,
                                        "RELEASE Unexpected runtime file: " + kNfd));
}

// The folder is a complete release here, so the refusal can only come from the manifest.
TEST_F(VerifyInventoryTest, RefusesAManifestWithoutInventory) {
    std::string root = dir_ / "VelmoraPanel";
    writeReleaseFiles(root);
    // Three unusable shapes: no list at all, a string, and an array whose element is a number
    // rather than an object.
    for (Json files : {Json(), Json("x"), Json::array({1})}) {
        Json manifest = {{"files", files}};
        // The null entry stands for an absent member: erasing it leaves an empty object, not one
        // with a null "files".
        if (files.is_null()) manifest.erase("files");
        EXPECT_EQ(outcomeOf([&] { helper_.verifyInventory(manifest, root); }),
                  "RELEASE Missing inventory");
    }
}

}  // namespace
}  // namespace helpertest
