/*
 * Fills the table of install operations with the platform's functions, wrapping in lambdas those
 * that need an extra argument or a single field of the result.
 */
#include "installer/engine/operations.h"

#include "installer/engine/ensure_directory.h"
#include "platform/files.h"
#include "platform/free_space.h"
#include "platform/move.h"
#include "platform/new_files.h"
#include "platform/remove_tree.h"

namespace installer {

InstallOperations InstallOperations::real() {
    InstallOperations real;
    real.move = platform::moveWithoutReplacing;
    real.remove = platform::removeTree;
    real.createFolder = createPrivateFolder;
    real.writeDurably = [](const std::string& path, const std::string& bytes) {
        platform::writeNewFileDurably(path, bytes, 0600);
    };
    real.syncFolder = platform::syncFolder;
    real.freeSpace = platform::freeSpace;
    // Reads a link's own device, not its target's. The number serves only for comparison:
    // checkOneVolume tests two of them for equality.
    real.volumeOf = [](const std::string& path) { return platform::statNoFollow(path).st_dev; };
    real.runningProcesses = platform::currentUserProcesses;
    return real;
}

}  // namespace installer
