// The verifier's main sequence, from the command line to the report.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "release/envelope.h"
#include "release/inventory.h"
#include "release/manifest.h"

namespace release {

struct Report {
    std::string version;
    std::string helperVersion;
    int helperAbi;
    std::string channel;
    std::size_t files;

    // One line of compact JSON with the members in their fixed order, ending in "\n".
    std::string line() const;
};

// "Release verification failed: " and the error's description, on one line: a Reject's
// description as it is, any other error's with the escapes of a Reject's message.
std::string failureLine(const std::exception& error);

// The manifest of the envelope file, once its signature is proven with one of the `accepted`
// keys and its members checked with the `requirements`.
Manifest provenManifest(const std::string& envelope, AcceptedKeys accepted,
                        const Requirements& requirements);

// The release folder against a proven manifest: for a customer release its helper's Developer
// ID signature of the manifest's team, then every file against the inventory. Returns the
// number of listed paths.
std::size_t checkReleaseFolder(const ReleaseRoot& root, const Manifest& manifest);

// `arguments` is the whole command line, program name first. Raises Reject or passes on
// the platform's errors; returns a report only when every check has passed: of the envelope,
// its manifest and the release root, or with --envelope-only of the envelope and its
// manifest alone, without opening any file of a release folder.
Report verifyRelease(const std::vector<std::string>& arguments);

// What the program prints on standard output for `arguments` (the whole command line, as for
// verifyRelease): the usage for "--help" alone, "velmora-release-verify VERSION" for
// "--version" alone, otherwise the report line of verifyRelease, whose errors pass on.
std::string answer(const std::vector<std::string>& arguments);

}  // namespace release
