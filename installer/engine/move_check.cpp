/*
 * Plays a list of renames through without making them, and throws at the first that could not be
 * carried out. A map of the paths changed so far is laid over the real disk, so each move is
 * judged in the state its predecessors would leave. The answer holds for the order given.
 */
#include "installer/engine/move_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace installer {
namespace {

// "/a/b" gives "/a"; the path must have no trailing slash, or it would be returned as its own
// parent.
std::string parentOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

}  // namespace

void checkMoves(const std::vector<PlannedMove>& moves, const std::optional<std::string>& made,
                const InstallOperations& operations) {
    // Whether an item stands at a path once the moves before the one checked are made.
    std::map<std::string, bool> changed;
    // The map wins over the disk: once P is planned to move away, a later move into P passes
    // although P still stands there.
    auto present = [&changed](const std::string& path) {
        auto found = changed.find(path);
        return found != changed.end() ? found->second
                                      : platform::attributesIfPresent(path).has_value();
    };
    // The folder to be made is this process's own, on its parent's volume.
    auto checkFolder = [&made](const std::string& folder) {
        // When made is empty the comparison is unequal for every folder, so each one is checked.
        if (folder != made) platform::checkAccess(folder, W_OK | X_OK);
    };
    auto volumeOf = [&made, &operations](const std::string& folder) {
        // The folder to be made cannot be asked for its volume yet, so its parent answers for it.
        return operations.volumeOf(folder == made ? parentOf(folder) : folder);
    };
    if (made) {
        if (present(*made)) platform::throwError(EEXIST, *made);
        platform::checkAccess(parentOf(*made), W_OK | X_OK);
        changed[*made] = true;
    }
    for (const PlannedMove& move : moves) {
        const std::string from = parentOf(move.from), to = parentOf(move.to);
        if (!present(move.from)) platform::throwError(ENOENT, move.from);
        if (present(move.to)) platform::throwError(EEXIST, move.to);
        checkFolder(from);
        checkFolder(to);
        // The type is read from the real disk, where a source that an earlier move would put there
        // does not yet stand; hence the rule of one move for each item.
        if (from != to && S_ISDIR(platform::statNoFollow(move.from).st_mode)) {
            platform::checkAccess(move.from, W_OK);
        }
        // The source itself is asked, not its parent, because a mount point lies on another volume
        // than the folder holding it.
        if (operations.volumeOf(move.from) != volumeOf(to)) {
            platform::throwError(EXDEV, move.from + " -> " + move.to);
        }
        changed[move.from] = false;
        changed[move.to] = true;
    }
}

}  // namespace installer
