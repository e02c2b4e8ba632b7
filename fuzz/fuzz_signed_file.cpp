// The code-signing layer on arbitrary file bytes: the appended-signature reader, then the
// validity check (CMS, chain, requirement) on a file that holds the input. The reader's
// parts must add up to the whole file; the checks answer true or false and never fail.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_text.h"
#include "platform/codesign/codesign.h"
#include "platform/codesign/signature_format.h"

namespace {

namespace codesign = platform::codesign;

void checkParts(std::string_view file) {
    auto parts = codesign::splitSignedFile(file);
    if (!parts) return;
    std::size_t trailer = 4 + codesign::kSignatureMagic.size();
    if (parts->cms.empty() || parts->content.data() != file.data() ||
        parts->cms.data() != file.data() + parts->content.size() ||
        parts->content.size() + parts->cms.size() + trailer != file.size()) {
        std::abort();
    }
}

// One file per process, rewritten for each input.
const std::string& inputFile() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX");
        if (::mkdtemp(folder.data()) == nullptr) std::abort();
        return folder + "/signed";
    }();
    return path;
}

void writeInput(std::string_view file) {
    int descriptor = ::open(inputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (descriptor < 0) std::abort();
    bool whole = ::write(descriptor, file.data(), file.size()) == ssize_t(file.size());
    ::close(descriptor);
    if (!whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto kRequirement = codesign::Requirement::compile(
        R"(anchor apple generic and (certificate leaf[subject.OU] = "DEVTEAM001")"
        R"( or certificate 1[field.1.2.840.113635.100.6.2.6] exists))");
    if (!kRequirement) std::abort();
    std::string_view file = fuzz::text(data, size);
    checkParts(file);
    writeInput(file);
    auto code = codesign::StaticCode::create(inputFile());
    if (!code) std::abort();
    unsigned flags = codesign::kCheckAllArchitectures | codesign::kStrictValidate;
    bool intact = codesign::checkValidity(*code, flags);
    bool satisfied = codesign::checkValidity(*code, *kRequirement, flags);
    // Meeting a requirement presupposes an intact signature.
    if (satisfied && !intact) std::abort();
    return 0;
}
