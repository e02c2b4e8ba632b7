// Signed release material for the helper's tests, made with the release tool's own `manifest`
// and `sign` commands, in the test's process, and the build's development key (or another key
// of the release fixture's).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/release_fixture.h"

namespace helpertest {

using Json = nlohmann::json;

// A release envelope over `payload`, signed with the private key file `key`.
std::string signedEnvelope(const std::string& payload,
                           const std::string& key = releasetest::Release::developmentKey());

// The manifest text of the files under `root`: version 1.1.7, channel "assisted", then
// `options` (a later option replaces an earlier one).
std::string manifestOf(const std::string& root, const std::vector<std::string>& options = {});

// The files every release must hold, and an index page, under `root`.
void writeReleaseFiles(const std::string& root);

// A request for `verifyRelease` with the envelope text, and `root_dir` when not empty.
std::string verifyRequest(const std::string& envelope, const std::string& rootDir = "");

}  // namespace helpertest
