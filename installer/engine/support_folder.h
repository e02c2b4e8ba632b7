// Where the installer keeps its own files and where it installs, under a user's home folder.
#pragma once

#include <ctime>
#include <string>

#include "platform/files.h"
#include "platform/utc_stamp.h"
#include "platform/uuid.h"

namespace installer {

// The extensions folder, where the panel is installed.
inline std::string extensionsFolderOf(const std::string& home) {
    return platform::joinPath(home, "Library/Application Support/Adobe/CEP/extensions");
}

// The support folder: the install lock, the journal, the backups and the history.
inline std::string supportFolderOf(const std::string& home) {
    return platform::joinPath(home, "Library/Application Support/Velmora Installer");
}

// The installed panel folder and its release envelope, side by side in the extensions folder.
inline constexpr const char* kPanelFolder = "VelmoraPanel";
inline constexpr const char* kEnvelopeFile = "VelmoraPanel.release.json";

inline std::string lockFileOf(const std::string& support) {
    return platform::joinPath(support, "install.lock");
}

// The folder of the backup folders, in the support folder.
inline std::string backupsFolderOf(const std::string& support) {
    return platform::joinPath(support, "Backups");
}

// The name of a new folder under "Backups": the UTC time and a UUID, so that two runs in one
// second never share one.
inline std::string newBackupName() {
    return platform::utcFileStamp(std::time(nullptr)) + "-" + platform::randomUuid();
}

}  // namespace installer
