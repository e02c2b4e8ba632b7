// The frame around one request: the helper lock, the request, the check of the installed
// release, the command and exactly one response line, whatever happens.
#pragma once

#include "platform/files.h"
#include "platform/json.h"

namespace helper {

class Main {
  public:
    // Serves the request on standard input and returns the exit status, which is always 0.
    int run();

  private:
    platform::Json answer();

    platform::Descriptor lock_;
};

}  // namespace helper
