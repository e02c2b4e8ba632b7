#include "installer/engine/manual_restore.h"

#include <fcntl.h>

#include "installer/engine/messages.h"
#include "platform/files.h"

namespace installer {
namespace {

bool holdsSomething(const std::string& folder) {
    platform::Descriptor opened(
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return opened && !platform::entryNames(opened.get(), folder).empty();
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

std::string manualRestoreMessage(const std::string& backup,
                                 const std::vector<std::string>& leftInPlace,
                                 const std::vector<std::string>& details) {
    std::string message = messages::kManualRestore;
    if (holdsSomething(backup)) {
        message = messages::kManualRestoreStart + backup + messages::kManualRestoreEnd;
    } else if (!leftInPlace.empty()) {
        message =
            messages::kLeftInPlaceStart + joined(leftInPlace, ", ") + messages::kLeftInPlaceEnd;
    }
    for (const std::string& detail : details) message += " " + detail;
    return message;
}

}  // namespace installer
