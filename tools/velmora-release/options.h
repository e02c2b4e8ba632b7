// Command-line options of the form "--name value" and bare "--flag".
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/common/tool_error.h"

namespace velmora_release {

using tools::ToolError;

class Options {
  public:
    // `valued` names take one value, `flags` none; anything else is refused.
    Options(const std::vector<std::string>& arguments, const std::set<std::string>& valued,
            const std::set<std::string>& flags);

    const std::string& required(const std::string& name) const;
    std::optional<std::string> optional(const std::string& name) const;
    bool flag(const std::string& name) const { return flags_.contains(name); }

  private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

std::string readWholeFile(const std::string& path);

}  // namespace velmora_release
