// The helper's own identity: the name of its lock. The helper interface it implements is the
// release format's (format/release_format.h).
#pragma once

#include <string_view>

namespace helper {

struct Build {
    Build() = delete;
    // Reverse-domain identifier; part of the helper lock file's name.
    static constexpr std::string_view namespace_ = "com.velmora.panel.helper";
};

}  // namespace helper
