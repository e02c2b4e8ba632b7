#include "installer/engine/operations.h"

#include "platform/free_space.h"
#include "platform/move.h"
#include "platform/remove_tree.h"

namespace installer {

InstallOperations InstallOperations::real() {
    return {platform::moveWithoutReplacing, platform::removeTree, platform::freeSpace,
            platform::currentUserProcesses};
}

}  // namespace installer
