/*
 * Builds an Info.plist in memory with libplist and writes it into a new bundle folder, enough for
 * code that reads a bundle's identifier and version; no executable is put in it.
 */
#include "bundle_fixture.h"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/support.h"

namespace testsupport {

void writeBundle(const std::string& root, const FakeBundle& bundle) {
    std::unique_ptr<std::remove_pointer_t<plist_t>, void (*)(plist_t)> info(plist_new_dict(),
                                                                            &plist_free);
    // The dictionary takes over each value set in it, so freeing `info` frees them too.
    plist_dict_set_item(info.get(), "CFBundleIdentifier",
                        plist_new_string(bundle.identifier.c_str()));
    plist_dict_set_item(info.get(), "CFBundleName", plist_new_string("Stand-in"));
    if (bundle.shortVersion) {
        plist_dict_set_item(info.get(), "CFBundleShortVersionString",
                            plist_new_string(bundle.shortVersion->c_str()));
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    if (bundle.binary) {
        plist_to_bin(info.get(), &bytes, &length);
    } else {
        plist_to_xml(info.get(), &bytes, &length);
    }
    std::string folder = root + "/" + bundle.path;
    std::filesystem::create_directories(folder + "/Contents/MacOS");
    // The length is passed because a binary property list may hold zero bytes, where a plain C
    // string would end.
    writeFile(folder + "/Contents/Info.plist", std::string(bytes, length));
    std::free(bytes);
}

}  // namespace testsupport
