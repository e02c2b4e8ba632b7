/*
 * Sets up an installed release on disk and builds the exact lines, newline included, that its
 * helper is expected to print. The constructor lays out the files and signs them; `call` only
 * describes a run of the helper, and `ask` performs it.
 */
#include "installed_release.h"

#include <filesystem>

#include "helper_fixture.h"

namespace helpertest {

const std::string kInternalLine =
    "{\"ok\":false,\"error\":\"The native operation failed.\",\"code\":\"INTERNAL\"}\n";

InstalledRelease::InstalledRelease(const std::vector<std::string>& options) {
    // The order matters: this writes a text placeholder at the helper's path, which the copy then
    // overwrites, and the manifest comes last because it describes the files as they are on disk
    // at that moment.
    writeReleaseFiles(extension());
    std::filesystem::copy_file(VELMORA_HELPER, helperPath(),
                               std::filesystem::copy_options::overwrite_existing);
    release(options);
}

void InstalledRelease::release(const std::vector<std::string>& options) {
    testsupport::writeFile(envelopePath(), signedEnvelope(manifestOf(extension(), options)));
}

testsupport::Invocation InstalledRelease::call(const std::string& request,
                                               const std::string& helper) const {
    return {{helper.empty() ? helperPath() : helper}, request, {{"HOME", home()}}};
}

testsupport::Outcome InstalledRelease::ask(const std::string& request,
                                           const std::string& helper) const {
    return testsupport::run(call(request, helper));
}

// The manifest as the release tool wrote it: compact, members sorted, so the helper's
// writer gives the same bytes.
std::string InstalledRelease::successLine() const {
    std::string payload = Json::parse(envelope())["payload_json"].get<std::string>();
    while (!payload.empty() && payload.back() == '\n') payload.pop_back();
    return "{\"ok\":true,\"payload\":" + payload + "}\n";
}

// Both texts go in unescaped, so they must hold nothing that JSON would escape, such as a quote.
std::string failureLine(const std::string& code, const std::string& message) {
    return "{\"code\":\"" + code + "\",\"error\":\"" + message + "\",\"ok\":false}\n";
}

}  // namespace helpertest
