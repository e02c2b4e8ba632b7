// ditto's extraction on arbitrary archive bytes, into a fresh folder each time. The target
// aborts when anything appears outside that folder: beside it lie the archive and an empty
// sentinel folder, and after the extraction the parent must hold exactly those three, the
// sentinel must still be empty, the destination still a folder and the working folder the
// one the extraction started in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "extract.h"
#include "fuzz_text.h"

namespace {

namespace fs = std::filesystem;

struct Place {
    fs::path parent, archive, destination, sentinel;
};

const Place& place() {
    static const Place kPlace = [] {
        std::string parent = fs::temp_directory_path() / "velmora-fuzz-ditto-XXXXXX";
        if (::mkdtemp(parent.data()) == nullptr) std::abort();
        Place made{parent, fs::path(parent) / "archive.zip", fs::path(parent) / "destination",
                   fs::path(parent) / "sentinel"};
        fs::create_directory(made.sentinel);
        return made;
    }();
    return kPlace;
}

void writeArchive(const fs::path& path, std::string_view bytes) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (descriptor < 0) std::abort();
    bool whole = ::write(descriptor, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(descriptor);
    if (!whole) std::abort();
}

// The extraction enters the destination while it runs; it must leave the working folder as
// it found it.
void checkNothingOutside(const Place& at, const fs::path& workingFolder) {
    if (fs::current_path() != workingFolder) std::abort();
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(at.parent)) found.insert(entry.path());
    if (found != std::set<fs::path>{at.archive, at.destination, at.sentinel}) std::abort();
    if (!fs::is_empty(at.sentinel)) std::abort();
    if (!fs::is_directory(fs::symlink_status(at.destination))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As ditto's main: names marked UTF-8 in the archive are made as the same bytes.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Place& at = place();
    static const fs::path kWorkingFolder = fs::current_path();
    writeArchive(at.archive, fuzz::text(data, size));
    fs::create_directory(at.destination);
    try {
        ditto::extractZip(at.archive, at.destination);
    } catch (const ditto::Failure&) {
    } catch (const std::system_error&) {
    }
    checkNothingOutside(at, kWorkingFolder);
    fs::remove_all(at.destination);
    return 0;
}
