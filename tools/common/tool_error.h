// The tools' one error type for their own refusals; platform errors pass through as
// std::system_error. Either becomes the tool's failure line (`tools::runTool`).
#pragma once

#include <stdexcept>

namespace tools {

// A usage mistake or unusable input; reported as one line, exit status 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace tools
