// The helper's own identity: its version and interface, and the name of its lock.
#pragma once

#include <string_view>

namespace helper {

struct Build {
    Build() = delete;
    static constexpr std::string_view helperVersion = "2.0.0";
    static constexpr int helperABI = 2;
    // Reverse-domain identifier; part of the helper lock file's name.
    static constexpr std::string_view namespace_ = "com.velmora.panel.helper";
};

}  // namespace helper
