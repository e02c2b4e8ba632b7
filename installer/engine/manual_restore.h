// The messages that send the user to restore an installation by hand.
#pragma once

#include <string>
#include <vector>

namespace installer {

// Names the backup folder, and asks to keep the backups, when it holds something; otherwise
// names what was left in place (`leftInPlace`, paths), when anything was. The sentences of
// `details`, if any, follow.
std::string manualRestoreMessage(const std::string& backup,
                                 const std::vector<std::string>& leftInPlace,
                                 const std::vector<std::string>& details = {});

// The message for the journal at `journal` that cannot be read; it asks to keep the backups
// when a folder in `backups` holds something.
std::string unreadableJournalMessage(const std::string& journal, const std::string& backups);

}  // namespace installer
