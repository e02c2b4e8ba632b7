# The names of the release format and of the installer bundle that CMake reads as well as the
# C++: the bundle's build and its proof of the payload (installer/bundle) include this file, and
# format/CMakeLists.txt writes the same values into the generated header format/release_format.h
# for the programs and the tools. Every value is a plain name or number, written here once.

# A release: the panel folder and its envelope, side by side where the panel is installed, and
# the files the panel's helper requires its installation's inventory to list.
set(VELMORA_PANEL_FOLDER "VelmoraPanel")
set(VELMORA_ENVELOPE_FILE "VelmoraPanel.release.json")
set(VELMORA_HELPER_FILE "native/velmora-helper")
set(VELMORA_BOOTSTRAP_FILE "host/bootstrap.jsx")
set(VELMORA_RUNTIME_FILES "${VELMORA_HELPER_FILE}" "${VELMORA_BOOTSTRAP_FILE}")
# The largest envelope file any reader takes (8 MiB).
set(VELMORA_ENVELOPE_LIMIT 8388608)

# The installer's payload: a zip of the envelope beside this folder, the release folder.
set(VELMORA_PAYLOAD_EXTENSION "extension")

# The installer bundle and the archive customers get.
set(VELMORA_BUNDLE "Velmora Installer.app")
# Its folders: Contents, and in it the resources, the helper programs and the program.
set(VELMORA_BUNDLE_CONTENTS "Contents")
set(VELMORA_BUNDLE_RESOURCES "Resources")
set(VELMORA_BUNDLE_HELPERS "Helpers")
set(VELMORA_BUNDLE_PROGRAMS "MacOS")
set(VELMORA_INSTALLER_PROGRAM "velmora-installer")
set(VELMORA_PAYLOAD_FILE "payload.zip")
set(VELMORA_VERIFIER_PROGRAM "velmora-release-verify")
set(VELMORA_GUIDE_FILE "Huong_dan_cai_dat.html")
# The archive is named this prefix, the release version and ".zip".
set(VELMORA_ARCHIVE_PREFIX "Velmora Installer-")
