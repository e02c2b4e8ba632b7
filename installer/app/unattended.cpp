#include "installer/app/unattended.h"

#include <string>

#include "installer/app/texts.h"
#include "platform/standard_streams.h"

namespace installer::app {
namespace {

void printLine(const std::string& text) {
    platform::writeStandardOutput(text + "\n");
}

int refuse(const std::string& description) {
    platform::writeStandardError(description + "\n");
    return 1;
}

}  // namespace

int runUnattended(const Seams& seams) {
    try {
        std::optional<std::string> refused = refusal(seams, kCommandRefusals);
        if (refused) return refuse(*refused);
        InstallResult result = install(seams, printLine);
        printLine(texts::kInstalled);
        printLine(texts::kAlertTitle);
        printLine(alertText(result));
        return 0;
    } catch (...) {
        return refuse(currentFailure());
    }
}

}  // namespace installer::app
