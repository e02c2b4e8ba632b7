#include "installer/engine/execute.h"

#include <cmath>

#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "platform/child_process.h"
#include "platform/unicode.h"
#include "platform/white_space.h"

namespace installer {
namespace {

constexpr std::size_t kErrorCharacters = 800;

}  // namespace

std::string execute(const std::string& path, const std::vector<std::string>& arguments,
                    const std::optional<std::string>& input, double seconds) {
    auto limit = static_cast<std::int64_t>(std::llround(seconds * 1e9));
    platform::ChildOutcome outcome = platform::runChild({path, arguments, input, limit});
    if (outcome.timedOut) reject(messages::kTooLong);
    if (!outcome.exitedWithZero()) {
        std::string errors =
            platform::firstCharacters(outcome.errors, kErrorCharacters).value_or("");
        reject(messages::kCheckFailed + std::string(platform::withoutTrailingWhiteSpace(errors)));
    }
    return std::move(outcome.output);
}

}  // namespace installer
