// The frame around one request: the helper lock, the request, the check of the installed
// release, the command and exactly one response line, whatever happens.
#pragma once

#include "platform/json.h"

namespace helper {

class Main {
  public:
    // Serves the request on standard input and returns the exit status, which is always 0.
    int run();

  private:
    // The answer to the request, read after the lock is taken.
    platform::Json answer();
};

}  // namespace helper
