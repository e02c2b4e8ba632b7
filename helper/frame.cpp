#include "helper/frame.h"

#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/helper_lock.h"
#include "helper/json_reader.h"
#include "platform/standard_streams.h"

namespace helper {
namespace {

// Written as fixed text for errors that are not Failure values, so that even a failing
// writer cannot keep the panel from getting its line.
constexpr const char* kInternalLine =
    "{\"ok\":false,\"error\":\"The native operation failed.\",\"code\":\"INTERNAL\"}\n";

std::string failureLine(const Failure& failure) {
    try {
        return json({{"ok", false}, {"error", failure.message()}, {"code", failure.code()}}) + "\n";
    } catch (...) {
        return "{\"ok\":false}\n";
    }
}

}  // namespace

// The lock is held only inside the try block. A success is written before the block ends,
// while the lock is still held, so that the answer reaches the panel before another request
// can look at the installation it describes. A failure (BUSY and LOCK included, when the lock
// was never taken) leaves the block first, releasing the lock as the stack unwinds: its line
// describes no state another request could change, and a waiting request starts sooner.
int Main::run() {
    try {
        platform::HeldLock lock = takeHelperLock();
        platform::writeStandardOutput(json(answer()) + "\n");
    } catch (const Failure& failure) {
        platform::writeStandardOutput(failureLine(failure));
    } catch (...) {
        platform::writeStandardOutput(kInternalLine);
    }
    return 0;
}

platform::Json Main::answer() {
    platform::Json request = object(platform::readStandardInput(kJsonLimit));
    Helper helper;
    helper.verifyInstalledRelease();
    return helper.run(request);
}

}  // namespace helper
