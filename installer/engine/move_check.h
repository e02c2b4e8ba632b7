// Renames checked as a whole before the first is made, so that a set of moves that could not
// be carried out to its end changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/engine/operations.h"

namespace installer {

struct PlannedMove {
    std::string from, to;
};

// Checks that `moves` can be made one after the other once the folder `made` (when given: it
// does not exist yet and this process is to make it) has been made: each source is there,
// nothing stands at its destination given the moves before it, this process may write into
// and search both parent folders (those of `made` included), a folder that changes parent is
// itself writable (its ".." entry is rewritten), and both ends lie on one volume. Each item
// is moved at most once. Throws std::system_error naming the path at fault with the system's
// reason (for a move across volumes, EXDEV naming both ends).
void checkMoves(const std::vector<PlannedMove>& moves, const std::optional<std::string>& made,
                const InstallOperations& operations);

}  // namespace installer
