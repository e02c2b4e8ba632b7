// The one rule that tells a Photoshop program or bundle by its name.
#pragma once

#include <string_view>

namespace installer {

// True when `text` contains "photoshop" in any letter case. "photoshop" is ASCII and no
// other character lower-cases into an ASCII letter of it, so only ASCII letters are folded,
// the same way in every locale.
bool namesPhotoshop(std::string_view text);

}  // namespace installer
