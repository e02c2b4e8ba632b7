#include "helper/frame.h"

#include "helper/build.h"
#include "helper/failure.h"
#include "helper/helper.h"
#include "helper/helper_lock.h"
#include "helper/json_reader.h"
#include "helper/public_key.h"
#include "platform/file_lock.h"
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

int Main::run() {
    std::string line;
    try {
        line = json(answer()) + "\n";
    } catch (const Failure& failure) {
        platform::unlockAndClose(lock_);
        platform::writeStandardOutput(failureLine(failure));
        return 0;
    } catch (...) {
        platform::unlockAndClose(lock_);
        platform::writeStandardOutput(kInternalLine);
        return 0;
    }
    platform::writeStandardOutput(line);
    platform::unlockAndClose(lock_);
    return 0;
}

platform::Json Main::answer() {
    lock_ = takeHelperLock();
    platform::Json request = object(platform::readStandardInput(kJsonLimit));
    Helper helper(publicKey(Build::releasePEM));
    helper.verifyInstalledRelease();
    return helper.run(request);
}

}  // namespace helper
