/*
 * Sorts arguments into values and flags by the names each command declares, and refuses a missing
 * option only when it is asked for.
 */
#include "options.h"

#include "platform/files.h"

namespace velmora_release {

Options::Options(const std::vector<std::string>& arguments, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (flags.contains(name)) {
            flags_.insert(name);
        } else if (valued.contains(name)) {
            if (i + 1 == arguments.size()) throw ToolError("option " + name + " needs a value");
            // Takes the next argument whatever it looks like: "--root --legacy" makes "--legacy"
            // the root. A repeated option keeps its last value.
            values_[name] = arguments[++i];
        } else {
            throw ToolError("unknown option " + name);
        }
    }
}

// The reference points into this object and must not outlive it.
const std::string& Options::required(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end()) throw ToolError("missing option " + name);
    return found->second;
}

std::optional<std::string> Options::optional(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

// Reads with a 1 GiB limit and follows a symbolic link at the path.
std::string readWholeFile(const std::string& path) {
    constexpr std::size_t kLimit = std::size_t{1} << 30;
    return platform::readFileUpTo(path, kLimit, {.followLink = true});
}

}  // namespace velmora_release
