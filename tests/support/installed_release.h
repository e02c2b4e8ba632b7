// A release installed in a temporary home folder the way the installer leaves it, with the
// built helper as its native/velmora-helper, and a runner for that helper.
#pragma once

#include <string>
#include <vector>

#include "support/support.h"

namespace helpertest {

class InstalledRelease {
  public:
    // Channel "assisted", unless `options` for the release tool say otherwise.
    explicit InstalledRelease(const std::vector<std::string>& options = {});

    std::string home() const { return dir_ / "home"; }
    std::string extension() const { return extensions() + "/VelmoraPanel"; }
    std::string extensions() const {
        return home() + "/Library/Application Support/Adobe/CEP/extensions";
    }
    std::string envelopePath() const { return extensions() + "/VelmoraPanel.release.json"; }
    std::string helperPath() const { return extension() + "/native/velmora-helper"; }
    const testsupport::TempDir& dir() const { return dir_; }

    // The installed envelope's text.
    std::string envelope() const { return testsupport::readFile(envelopePath()); }

    // Makes the manifest of the extension as it is on disk and installs its envelope.
    void release(const std::vector<std::string>& options = {});

    // The command line of `helper` (the installed one when empty) with HOME in the temporary
    // folder and `request` as its input.
    testsupport::Invocation call(const std::string& request, const std::string& helper = "") const;
    // Runs that call.
    testsupport::Outcome ask(const std::string& request, const std::string& helper = "") const;

    // The helper's answer to verifyRelease of the installed envelope.
    std::string successLine() const;

  private:
    testsupport::TempDir dir_;
};

// The line the helper writes for a Failure.
std::string failureLine(const std::string& code, const std::string& message);

// The line the helper writes for an error that is not a Failure.
extern const std::string kInternalLine;

}  // namespace helpertest
