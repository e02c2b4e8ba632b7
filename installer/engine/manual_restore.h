// The message that sends the user to restore an installation by hand.
#pragma once

#include <string>
#include <vector>

namespace installer {

// Names the backup folder when it holds something; otherwise names what was left in place
// (`leftInPlace`, paths), when anything was. The sentences of `details`, if any, follow.
std::string manualRestoreMessage(const std::string& backup,
                                 const std::vector<std::string>& leftInPlace,
                                 const std::vector<std::string>& details = {});

}  // namespace installer
