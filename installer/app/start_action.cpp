#include "installer/app/start_action.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <cstdint>
#include <exception>
#include <system_error>

#include "format/release_format.h"
#include "installer/app/photoshop.h"
#include "installer/app/texts.h"
#include "installer/engine/install_failure.h"
#include "installer/engine/messages.h"
#include "platform/app_bundle.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/home_folder.h"

namespace installer::app {
namespace {

// The time the desktop's opener has to tell that it could not open a file. One still running
// then is taken to have opened it: without a desktop's own launcher behind it, xdg-open waits
// for the browser it started until that is closed.
constexpr std::int64_t kOpenerNanoseconds = 2'000'000'000;

bool isFolder(const std::string& path) {
    std::optional<struct stat> attributes = platform::attributesIfPresent(path);
    return attributes && S_ISDIR(attributes->st_mode);
}

bool isRegularFile(const std::string& path) {
    std::optional<struct stat> attributes = platform::attributesIfPresent(path);
    return attributes && S_ISREG(attributes->st_mode);
}

// The text with every byte that is not part of UTF-8 as a replacement character.
std::string asUtf8(std::string_view text) {
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromUtf8(bytes).toStdString();
}

// Hands `file` to xdg-open, the desktop's opener, found on the search path: true when it ended
// with status 0 within the time limit, or still runs then; false when there is none, it cannot
// be started, or it ended otherwise (with "no method available for opening", say).
bool openWithDesktop(const std::string& file) {
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    try {
        std::optional<int> status =
            platform::launch(QFile::encodeName(opener).toStdString(), {file}, kOpenerNanoseconds);
        return !status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

Seams systemSeams(EngineCall install) {
    Seams seams;
    seams.home = [] { return platform::homeFolder(); };
    seams.searchRoots = [](const std::string& home) {
        return std::vector<std::string>{"/Applications", platform::joinPath(home, "Applications")};
    };
    seams.runningProcesses = [] { return platform::currentUserProcesses(); };
    seams.resources = [] { return platform::mainBundleResources(); };
    seams.install = std::move(install);
    seams.openFile = openWithDesktop;
    seams.record = [](const HistoryEntry& entry) { appendHistory(platform::homeFolder(), entry); };
    return seams;
}

std::optional<std::string> refusal(const Seams& seams, const RefusalTexts& sentences) {
    if (photoshopRunning(seams.runningProcesses())) return sentences.photoshopRunning;
    if (!photoshop2026Installed(seams.searchRoots(seams.home()))) {
        return sentences.photoshopMissing;
    }
    return std::nullopt;
}

std::string resourcesFolder(const Seams& seams) {
    std::optional<std::string> resources = seams.resources();
    if (!resources || !isFolder(*resources)) reject(texts::kResourcesMissing);
    return *resources;
}

InstallResult install(const Seams& seams, const Progress& progress, InstallFacts& facts) {
    return seams.install(resourcesFolder(seams), seams.home(), progress, facts);
}

std::optional<std::string> openGuide(const Seams& seams) {
    std::optional<std::string> resources = seams.resources();
    if (!resources) return texts::kResourcesMissing;
    std::string guide = platform::joinPath(*resources, format::kGuideFile);
    bool present = false;
    try {
        present = isRegularFile(guide);
    } catch (const std::system_error&) {
        // A guide whose attributes cannot be read cannot be opened either: it is reported as
        // missing, and no error escapes the guide button's action.
    }
    if (!present) return texts::kGuideMissing + guide;
    if (!seams.openFile(guide)) return texts::kGuideOpenInBrowser + guide;
    return std::nullopt;
}

std::string alertText(const InstallResult& result) {
    std::string text = texts::kAlertText;
    if (result.backup) text += texts::kAlertBackup;
    if (result.earlier == EarlierCheck::damaged) text += texts::kAlertRepaired;
    if (result.earlier == EarlierCheck::unverified) text += texts::kAlertReplacedUnverified;
    if (result.warning) text += "\n" + *result.warning;
    return text;
}

std::string currentFailure() {
    try {
        throw;
    } catch (const std::exception& error) {
        return asUtf8(error.what());
    } catch (...) {
        return texts::kUnknownFailure;
    }
}

std::string shownFailure() {
    std::string description = currentFailure();
    try {
        throw;
    } catch (const InstallFailure&) {
        return description;
    } catch (const std::exception&) {
        return texts::kSystemFailure + std::string(messages::kDetail) + description;
    } catch (...) {
        return description;
    }
}

}  // namespace installer::app
