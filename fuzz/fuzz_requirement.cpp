// The requirement compiler on arbitrary text: it compiles or answers nullopt, never fails,
// and a text that compiles still compiles with blanks around it.
#include <cstdlib>
#include <string>

#include "fuzz_text.h"
#include "platform/codesign/codesign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::text(data, size);
    bool compiled = platform::codesign::Requirement::compile(text).has_value();
    std::string padded = " " + std::string(text) + "\n";
    if (compiled != platform::codesign::Requirement::compile(padded).has_value()) std::abort();
    return 0;
}
