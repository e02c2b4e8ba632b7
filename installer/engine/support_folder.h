// Where the installer keeps its own files and where it installs, under a user's home folder.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "format/release_format.h"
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

// The installed panel folder and its release envelope, side by side in the extensions folder
// (format/release_format.h).
using format::kEnvelopeFile;
using format::kPanelFolder;

inline std::string lockFileOf(const std::string& support) {
    return platform::joinPath(support, "install.lock");
}

// The folder of the backup folders, in the support folder.
inline constexpr const char* kBackupsFolder = "Backups";
inline std::string backupsFolderOf(const std::string& support) {
    return platform::joinPath(support, kBackupsFolder);
}

// The name of a new folder under kBackupsFolder: the UTC time and a UUID, so that two runs in
// one second never share one.
inline std::string newBackupName() {
    return platform::utcFileStamp(std::time(nullptr)) + "-" + platform::randomUuid();
}

// A run stages the release in a hidden folder of the extensions folder named this prefix and a
// UUID, on the installed items' volume.
inline constexpr std::string_view kStagingPrefix = ".velmora-install-";
inline std::string newStagingName() {
    return std::string(kStagingPrefix) + platform::randomUuid();
}

}  // namespace installer
