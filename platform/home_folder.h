// The current user's home folder.
#pragma once

#include <string>

namespace platform {

// $HOME when it holds an absolute path, otherwise the password database's entry for the
// real user. Throws std::system_error when neither gives one.
std::string homeFolder();

}  // namespace platform
