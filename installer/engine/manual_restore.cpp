#include "installer/engine/manual_restore.h"

#include <optional>

#include "installer/engine/messages.h"
#include "platform/files.h"

namespace installer {
namespace {

bool holdsSomething(const std::string& folder) {
    std::optional<platform::FolderListing> listing = platform::FolderListing::open(folder);
    return listing && listing->next() != nullptr;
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
