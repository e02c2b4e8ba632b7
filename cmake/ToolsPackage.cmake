# The release engineer's tools as an installation and a Debian package, for the offline machine
# that signs releases and builds nothing: `cmake --install` puts velmora-release,
# velmora-release-verify, codesign and ditto in bin/ and their READMEs in
# share/doc/velmora-release-tools/; `cpack` (in the build folder) makes
# velmora-release-tools_VERSION_ARCH.deb of the same files. Nothing else of the build is
# installed: no test, no installer bundle.
#
# The programs embed the build's table of trusted release keys and its code-signing anchor, so
# the package of a production build is the one that belongs on the offline machine.
set(VELMORA_TOOLS_PACKAGE velmora-release-tools)
install(TARGETS velmora-release velmora-release-verify codesign ditto RUNTIME DESTINATION bin)
install(FILES "${PROJECT_SOURCE_DIR}/tools/README.md"
        DESTINATION "share/doc/${VELMORA_TOOLS_PACKAGE}/tools")
install(FILES "${PROJECT_SOURCE_DIR}/release/README.md"
        DESTINATION "share/doc/${VELMORA_TOOLS_PACKAGE}/release")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELMORA_TOOLS_PACKAGE})
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Velmora release tools: manifest, sign, pack and verify Velmora Panel releases")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "velmora-release inventories, signs and packs a release of the Velmora Panel;
velmora-release-verify proves a release envelope and its folder; codesign and ditto
are the code-signing and unpacking layer programs. The programs trust the release
keys and the code-signing anchor of the build that made the package.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora <hotro@velmora.vn>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the programs link (OpenSSL, ICU, libarchive, ...) become the package's
# dependencies through dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
