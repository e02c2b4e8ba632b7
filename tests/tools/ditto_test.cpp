// The unpacking layer program: what it extracts, and the archives it refuses without
// writing anything outside its destination.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/support.h"
#include "support/zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::TempDir;
using zipfixture::Member;
using zipfixture::withCentralType;

// Runs the program with these arguments after its own name, with no input and the environment
// inherited.
Outcome ditto(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {VELMORA_DITTO};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::run({argv});
}

// The first newline must also be the last character, which means exactly one line. On empty output
// both sides of that comparison wrap to npos and agree, so it is the prefix check that rejects a
// silent failure.
void expectOneLineFailure(const Outcome& outcome, const std::string& shown) {
    EXPECT_EQ(outcome.status, 1) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_EQ(outcome.err.rfind("ditto: ", 0), 0u) << shown << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << shown << ": " << outcome.err;
}

// Nothing but regular files, folders and symbolic links under `folder`.
void expectNoSpecialFiles(const std::string& folder, const std::string& shown) {
    // The iterator does not descend through links to folders, and symlink_status reports a link
    // itself rather than its target, so the walk stays inside `folder` even when a case has
    // planted a link leading out.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        auto type = entry.symlink_status().type();
        EXPECT_TRUE(type == fs::file_type::regular || type == fs::file_type::directory ||
                    type == fs::file_type::symlink)
            << shown << ": " << entry.path();
    }
}

// The offset of the first local file's data.
std::size_t firstDataOffset(const std::string& zip) {
    // The casts to an unsigned byte matter where char is signed: a byte of 0x80 or more would
    // otherwise turn negative and spoil the sum.
    auto le16 = [&](std::size_t at) {
        return std::size_t(std::uint8_t(zip[at])) | std::size_t(std::uint8_t(zip[at + 1])) << 8;
    };
    // A local header has 30 fixed bytes, then the name (length at 26) and the extra field (length
    // at 28). A 5-byte name with a 28-byte extra field puts the data at 63. The archive must begin
    // with a local header.
    return 30 + le16(26) + le16(28);
}

constexpr mode_t kFile = 0100644;
constexpr mode_t kFolder = 040755;
constexpr mode_t kLink = 0120777;

// `damage` is applied to the finished archive's bytes; cases that are hostile through their
// members alone keep the default, which returns them unchanged.
struct HostileCase {
    std::string name;
    std::vector<Member> members;
    std::function<std::string(std::string)> damage = [](std::string zip) { return zip; };
};

TEST(Ditto, RefusesHostileAndDamagedArchivesWithoutWritingOutside) {
    TempDir dir;
    // A sibling of the destinations, so that "../outside" from any of them, or "../../outside"
    // from a folder in one, lands here and shows up as a file in a folder that must stay empty.
    const std::string outside = dir / "outside";
    fs::create_directories(outside);
    const std::string text(4000, 'v');
    // Overwrites one byte of the first central directory header. At offset 3 that is the last byte
    // of the signature, so the header is no longer recognisable as one, while the rest of the
    // archive is intact.
    auto firstHeader = [](std::string zip, std::size_t at, char value) {
        zip[zip.find(std::string("PK\1\2", 4)) + at] = value;
        return zip;
    };
    const std::vector<HostileCase> cases = {
        {"dot-dot", {{"../outside/escaped", kFile, text}}},
        {"dot-dot inside a name", {{"a/", kFolder}, {"a/../../outside/x", kFile, text}}},
        {"absolute path", {{outside + "/escaped", kFile, text}}},
        {"file written through a link",
         {{"link", kLink, "../outside"}, {"link/planted", kFile, text}}},
        {"folder and files under a link to an outside folder",
         {{"away", kLink, outside},
          {"away/sub/", kFolder},
          {"away/a", kFile, text},
          {"away/sub/b", kFile, text}}},
        {"link inside a folder, then a file through it",
         {{"a/", kFolder}, {"a/up", kLink, "../../outside"}, {"a/up/planted", kFile, text}}},
        {"character device",
         {{"device", kFile}},
         [](std::string zip) { return withCentralType(zip, "device", S_IFCHR); }},
        {"block device after a regular file",
         {{"a.txt", kFile, text}, {"device", kFile}},
         [](std::string zip) { return withCentralType(zip, "device", S_IFBLK); }},
        {"socket",
         {{"socket", kFile}},
         [](std::string zip) { return withCentralType(zip, "socket", S_IFSOCK); }},
        {"damaged central directory",
         {{"a.txt", kFile, text}},
         [&](std::string zip) { return firstHeader(zip, 3, '\7'); }},
        {"first of two central directory headers damaged",
         {{"a.txt", kFile, text}, {"b.txt", kFile, text}},
         [&](std::string zip) { return firstHeader(zip, 3, '\7'); }},
        {"second of two central directory headers damaged",
         {{"a.txt", kFile, text}, {"b.txt", kFile, text}},
         [](std::string zip) {
             // Searching from the end hits the second header, so the first entry still reads well
             // and the fault only appears after it.
             zip[zip.rfind(std::string("PK\1\2", 4)) + 3] = '\7';
             return zip;
         }},
        {"cut in half",
         {{"a.txt", kFile, text}},
         [](std::string zip) { return zip.substr(0, zip.size() / 2); }},
        {"end record cut short",
         {{"a.txt", kFile, text}},
         [](std::string zip) { return zip.substr(0, zip.size() - 10); }},
        {"damaged file data",
         {{"a.txt", kFile, text}},
         [](std::string zip) {
             // XOR with a non-zero value is sure to change the byte. Both headers remain valid, so
             // the damage lies in the file's data alone.
             zip[firstDataOffset(zip) + 2] ^= 0x55;
             return zip;
         }},
        {"not a zip", {}, [](std::string) { return std::string("plain text, no archive\n"); }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HostileCase& c = cases[i];
        std::string archive = dir / ("archive-" + std::to_string(i) + ".zip");
        std::string destination = dir / ("dest-" + std::to_string(i));
        // The destination must exist beforehand: a missing one is refused for that reason alone,
        // and the case would prove nothing about its archive.
        fs::create_directories(destination);
        testsupport::writeFile(archive, c.damage(zipfixture::zipOf(c.members)));

        expectOneLineFailure(ditto({"-x", "-k", archive, destination}), c.name);
        EXPECT_TRUE(fs::is_empty(outside)) << c.name;
        // The destination may hold what was extracted before the refusal, so only the kinds of
        // files are checked, not that it is empty. This is where a device or socket made from the
        // patched types would show.
        expectNoSpecialFiles(destination, c.name);
    }
    // Catches anything written beside the destinations under another name, which the check of
    // "outside" would miss.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "outside" || name.starts_with("archive-") || name.starts_with("dest-"))
            << name;
    }
}

TEST(Ditto, RefusesBadArgumentsWithOneLine) {
    TempDir dir;
    fs::create_directories(dir / "dest");
    testsupport::writeFile(dir / "archive.zip", zipfixture::zipOf({{"a.txt", kFile, "a"}}));
    fs::create_symlink(dir / "archive.zip", dir / "linked.zip");
    fs::create_symlink(dir / "dest", dir / "linked-dest");
    // Opening a FIFO for reading normally blocks until a writer comes. A program that did so would
    // hang here until the runner's time limit, so it has to refuse the file by its kind.
    ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0);

    // In order: no arguments, no destination, options swapped, one argument too many; then an
    // archive that is absent, a link, a FIFO or a folder; then a destination that is absent, a
    // link or a regular file.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-x", "-k", dir / "archive.zip"},
        {"-k", "-x", dir / "archive.zip", dir / "dest"},
        {"-x", "-k", dir / "archive.zip", dir / "dest", "extra"},
        {"-x", "-k", dir / "absent.zip", dir / "dest"},
        {"-x", "-k", dir / "linked.zip", dir / "dest"},
        {"-x", "-k", dir / "pipe.zip", dir / "dest"},
        {"-x", "-k", dir / "dest", dir / "dest"},
        {"-x", "-k", dir / "archive.zip", dir / "absent"},
        {"-x", "-k", dir / "archive.zip", dir / "linked-dest"},
        {"-x", "-k", dir / "archive.zip", dir / "archive.zip"},
    };
    for (const auto& arguments : cases) {
        std::string shown;
        for (const auto& argument : arguments) shown += argument + " ";
        expectOneLineFailure(ditto(arguments), shown);
    }
    // "linked-dest" leads to this same folder, so the check also covers writing through the link.
    // The next one shows that a missing destination is not created.
    EXPECT_TRUE(fs::is_empty(dir / "dest"));
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST(Ditto, ReportsAWriteErrorOnOneLine) {
    TempDir dir;
    // The program runs as another user below, who must be able to enter this private folder and
    // read the archive. Otherwise the failure would come from reaching the input and not from
    // writing the output.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::create_directories(dir / "dest");
    testsupport::writeFile(dir / "archive.zip", zipfixture::zipOf({{"a.txt", kFile, "a"}}));
    fs::permissions(dir / "archive.zip", fs::perms(0644));
    // setpriv replaces itself with the program, so the status and output are the program's own.
    // User, group and supplementary groups are all dropped, since root would be able to write to
    // "dest" regardless of its permissions.
    Outcome outcome =
        testsupport::run({{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                           VELMORA_DITTO, "-x", "-k", dir / "archive.zip", dir / "dest"}});
    expectOneLineFailure(outcome, "unwritable destination");
    EXPECT_TRUE(fs::is_empty(dir / "dest"));
}

// An end record whose count reads 0xffff defers to the Zip64 end record's count.
TEST(Ditto, TakesTheEntryCountFromTheZip64EndRecord) {
    TempDir dir;
    std::string zip =
        zipfixture::zipOf({{"a.txt", kFile, "a"}, {"b.txt", kFile, "b"}}, "zip:zip64=1");
    std::size_t end = zip.rfind(std::string("PK\5\6", 4));
    std::size_t zip64End = zip.rfind(std::string("PK\6\6", 4));
    ASSERT_NE(zip64End, std::string::npos);
    // The end record holds the entry count twice, for this disk at offset 8 and in total at offset
    // 10, two bytes each. Both are set to 0xffff; the bytes are replaced in place, so the offsets
    // found above stay valid.
    for (std::size_t at : {end + 8, end + 9, end + 10, end + 11}) zip[at] = '\xff';

    testsupport::writeFile(dir / "zip64.zip", zip);
    fs::create_directories(dir / "dest");
    Outcome outcome = ditto({"-x", "-k", dir / "zip64.zip", dir / "dest"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(testsupport::readFile(dir / "dest/b.txt"), "b");

    // Three entries declared, two present.
    zip[zip64End + 24] = zip[zip64End + 32] = '\3';
    testsupport::writeFile(dir / "zip64.zip", zip);
    // A new folder, because "dest" already holds the files from the successful run.
    fs::create_directories(dir / "dest-again");
    expectOneLineFailure(ditto({"-x", "-k", dir / "zip64.zip", dir / "dest-again"}), "zip64");
}

TEST(Ditto, ExtractsFilesFoldersAndLinksKeepingOnlyPermissionBits) {
    TempDir dir;
    fs::create_directories(dir / "dest");
    // A member recorded as a FIFO (as Info-ZIP records piped input) is read as a regular file.
    std::string zip = zipfixture::zipOf({{"bin/", 041775},
                                         {"bin/tool", 0106755, "#!/bin/sh\n"},
                                         {"bin/private", 0100600, "p"},
                                         {"bin/current", kLink, "tool"},
                                         {"shared/", 041777},
                                         {"piped", kFile, "through a pipe"}});
    // Only the central directory says FIFO; the local header still records a regular file. The
    // patch keeps permissions of 0644, which is what the check of "piped" expects.
    testsupport::writeFile(dir / "archive.zip", withCentralType(zip, "piped", S_IFIFO));
    Outcome outcome = ditto({"-x", "-k", dir / "archive.zip", dir / "dest"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");

    // lstat describes the entry itself, so "bin/current" is seen as a link and not as the tool it
    // points to.
    auto modeOf = [&](const std::string& name) {
        struct stat attributes {};
        EXPECT_EQ(::lstat((dir / ("dest/" + name)).c_str(), &attributes), 0) << name;
        return attributes.st_mode;
    };
    // The sticky bit goes (041775 becomes 040775), as do set-user-ID and set-group-ID on the tool
    // (0106755 becomes 0100755). The group and other write bits survive, which a usual umask of
    // 022 would have cleared.
    EXPECT_EQ(modeOf("bin"), mode_t(040775));
    EXPECT_EQ(modeOf("bin/tool"), mode_t(0100755));
    EXPECT_EQ(modeOf("bin/private"), mode_t(0100600));
    EXPECT_EQ(modeOf("shared"), mode_t(040777));
    EXPECT_TRUE(S_ISLNK(modeOf("bin/current")));
    EXPECT_EQ(fs::read_symlink(dir / "dest/bin/current"), "tool");
    EXPECT_EQ(testsupport::readFile(dir / "dest/bin/tool"), "#!/bin/sh\n");
    EXPECT_EQ(modeOf("piped"), mode_t(0100644));
    EXPECT_EQ(testsupport::readFile(dir / "dest/piped"), "through a pipe");
}

// `zip` with its central directory headers in the reverse order; each still names its own
// local header, so the archive holds the same entries.
std::string withCentralDirectoryReversed(const std::string& zip) {
    const std::string header("PK\1\2", 4);
    std::size_t start = zip.find(header), end = zip.rfind(std::string("PK\5\6", 4));
    std::vector<std::string> headers;
    for (std::size_t at = start; at < end;) {
        // After the last header find returns npos, and min turns that into `end`. With headers at
        // 100 and 160 and the end record at 220, the slices are 100 to 160 and 160 to 220.
        std::size_t next = std::min(zip.find(header, at + 1), end);
        headers.push_back(zip.substr(at, next - at));
        at = next;
    }
    std::string reversed;
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) reversed += *it;
    // The directory keeps its start and its total size, so the offsets in the end record need no
    // change.
    return zip.substr(0, start) + reversed + zip.substr(end);
}

// The same name in decomposed (NFD) and composed (NFC) form, as velmora-release packs them
// (marked UTF-8), is made as two files under their own bytes, whatever order the central
// directory lists them in; the zip reader alone would make both as the composed name.
TEST(Ditto, MakesEveryNameAsItsStoredBytes) {
    TempDir dir;
    // The first is "cafe" followed by the combining accent U+0301, 6 bytes; the second has the
    // single character U+00E9, 5 bytes. They look alike, but a file system that compares bytes
    // keeps them apart.
    const std::string decomposed = "cafe\xcc\x81", composed = "caf\xc3\xa9";
    const std::string folder = "re\xcc\x81sume\xcc\x81";
    testsupport::writeFile(dir / ("names/" + decomposed), "decomposed");
    testsupport::writeFile(dir / ("names/" + composed), "composed");
    testsupport::writeFile(dir / ("names/" + folder + "/" + decomposed), "inside");
    Outcome packed = testsupport::run(
        {{VELMORA_RELEASE_TOOL, "archive", "--folder", dir / "names", "--out", dir / "names.zip"}});
    ASSERT_EQ(packed.status, 0) << packed.err;
    const std::string zip = testsupport::readFile(dir / "names.zip");

    const std::pair<std::string, std::string> archives[] = {
        {"as packed", zip}, {"central directory reversed", withCentralDirectoryReversed(zip)}};
    for (const auto& [shown, bytes] : archives) {
        std::string destination = dir / ("dest " + shown);
        fs::create_directories(destination);
        testsupport::writeFile(dir / "archive.zip", bytes);
        Outcome outcome = ditto({"-x", "-k", dir / "archive.zip", destination});
        ASSERT_EQ(outcome.status, 0) << shown << ": " << outcome.err;

        // Comparing whole sets catches a missing name and an extra one alike, such as the folder
        // made under its composed form.
        std::set<std::string> made;
        for (const auto& entry : fs::directory_iterator(destination + "/names")) {
            made.insert(entry.path().filename());
        }
        EXPECT_EQ(made, (std::set<std::string>{decomposed, composed, folder})) << shown;
        // The contents show that each name received its own data: two entries merged or swapped
        // could not give both texts.
        EXPECT_EQ(testsupport::readFile(destination + "/names/" + decomposed), "decomposed");
        EXPECT_EQ(testsupport::readFile(destination + "/names/" + composed), "composed");
        EXPECT_EQ(testsupport::readFile(destination + "/names/" + folder + "/" + decomposed),
                  "inside");
    }
}

}  // namespace
