// The appended code signature of an executable file:
//
//   signed file = content || CMS || uint32 big-endian length of CMS || kSignatureMagic
//
// Only the layout lives here; what the CMS must hold is the signature check's business.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::codesign {

inline constexpr std::string_view kSignatureMagic = "~Code signature appended~\n";

// The largest file that is signed or checked; it is read whole.
inline constexpr std::size_t kSignedFileLimit = std::size_t{256} << 20;

struct SignedParts {
    std::string_view content;
    std::string_view cms;
};

// Splits a signed file. nullopt unless the file ends with the magic and the length before it
// names a non-empty CMS that fits between the start of the file and the length field, so
// that nothing can follow the magic and the parts always add up to the whole file.
std::optional<SignedParts> splitSignedFile(std::string_view file);
// The parts are views into `file`: a temporary would leave them dangling.
std::optional<SignedParts> splitSignedFile(std::string&& file) = delete;

// True when the file ends with the magic, whether or not the rest of the layout holds.
bool endsWithSignatureMagic(std::string_view file);

// What is appended to the content: the CMS, its length and the magic.
std::string signatureBlock(std::string_view cms);

}  // namespace platform::codesign
