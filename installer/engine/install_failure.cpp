/*
 * Throws the given message as an InstallFailure and never returns.
 */
#include "installer/engine/install_failure.h"

namespace installer {

void reject(const std::string& message) {
    throw InstallFailure(message);
}

}  // namespace installer
