/*
 * Digs the manifest out of a release envelope and finds which required files its inventory leaves
 * out. The envelope is JSON holding the manifest as a text, hence two parses.
 */
#include "installer/engine/release_manifest.h"

#include <algorithm>

#include "platform/files.h"

namespace installer {
namespace {

bool lists(const platform::Json& files, const std::string& path) {
    return std::ranges::any_of(files, [&path](const platform::Json& entry) {
        // An entry without a path yields null, which equals no string.
        return entry.is_object() && entry.value("path", platform::Json()) == path;
    });
}

}  // namespace

platform::Json envelopeManifest(const std::string& envelope) {
    platform::Json outer =
        platform::parseJsonDocument(platform::readFileUpTo(envelope, format::kEnvelopeLimit));
    return platform::parseJsonDocument(outer.at("payload_json").get<std::string>());
}

std::vector<std::string> unlistedRuntimeFiles(const platform::Json& manifest) {
    const platform::Json files =
        manifest.is_object() ? manifest.value("files", platform::Json()) : platform::Json();
    std::vector<std::string> unlisted;
    for (const char* path : kRuntimeFiles) {
        // Without a files array every runtime path counts as unlisted, and nothing throws.
        if (!files.is_array() || !lists(files, path)) unlisted.emplace_back(path);
    }
    return unlisted;
}

}  // namespace installer
