// A small signed release made in a temporary folder with the release tool's code and the
// development key (or another key), and a runner for the real verifier. The manifest and the
// signature are made in the test's own process by the tool's code for `manifest` (without the
// command's refusals, so that releases the verifier must refuse can be made) and `sign`: the
// same code as the program, without the cost of starting one for each release.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/support.h"

namespace releasetest {

using Json = nlohmann::json;

class Release {
  public:
    Release();

    std::string root() const { return dir_ / "VelmoraPanel"; }
    std::string envelopePath() const { return dir_ / "VelmoraPanel.release.json"; }
    std::string file(const std::string& relative) const { return root() + "/" + relative; }
    const testsupport::TempDir& dir() const { return dir_; }

    // Writes a file under the root (creating folders); the manifest is not touched.
    void write(const std::string& relative, const std::string& content) const;
    // Makes the manifest afresh from the files on disk, with the tool's options.
    void inventory(const std::vector<std::string>& options = {});
    // Removes the file and its inventory entry, leaving the rest of the manifest as it is (not
    // through the tool, which may refuse the release left); the caller signs again.
    void drop(const std::string& relative);
    // Signs `payload` (or the current manifest) with `key` and writes the envelope.
    void sign(const std::string& payload, const std::string& key = developmentKey());
    void sign() { sign(manifest.dump()); }

    Json envelope() const;
    void writeEnvelope(const Json& envelope) const;

    // The installer's payload zip of this release, packed as the release tool's `payload`
    // packs it but without its proof (packWithoutCheck); made again only when the folder or
    // the envelope changed since, so that the cases of a table share one packing.
    std::string payload() const;

    // The verifier's command line for this release, with `extra` arguments.
    testsupport::Invocation verifyCall(const std::vector<std::string>& extra = {}) const;
    // Runs that call on one CPU and on every CPU, which must answer alike.
    testsupport::Outcome verify(const std::vector<std::string>& extra = {}) const;

    // Private keys to sign with: the build's development release key (the current key); its
    // development previous key, which the build trusts as a retired key; and a key the build
    // does not know, made once for the test program.
    static std::string developmentKey();
    static std::string previousKey();
    static std::string unknownKey();

    Json manifest;

  private:
    // Every item under the root with its kind, permission bits and contents or link target,
    // then the envelope's bytes: what the payload is made of.
    std::string packedContents() const;

    testsupport::TempDir dir_;
    mutable std::string payloadMadeFrom_;
};

// The release tool program run with `arguments`.
testsupport::Outcome runTool(const std::vector<std::string>& arguments);

// Packs the payload zip of `root` and `envelope` into `out` as `velmora-release payload` does,
// without proving them first, in a program of its own (the packing sets its process's time
// zone and character set); throws when it fails.
void packWithoutCheck(const std::string& root, const std::string& envelope, const std::string& out);

// The failure line of a Reject with `message`.
std::string failureLine(const std::string& message);

// Status 1, nothing on standard output and the failure line of a Reject with `message`.
void expectRejected(const testsupport::Outcome& outcome, const std::string& message);

// Status 1, nothing on standard output and one failure line carrying the platform's
// description, which holds `detail`.
void expectPlatformError(const testsupport::Outcome& outcome, const std::string& detail);

}  // namespace releasetest
