# Archives the finished installer bundle for customers (run with cmake -P): BUNDLE as
# "Velmora Installer-<version>.zip" beside it, the version read from IDENTITY, written by
# `velmora-release archive` (sorted entries, fixed times and owners: the same bundle gives the
# same bytes). Its SHA-256 is printed and written to DIGEST in the form `sha256sum -c` reads;
# archives left by earlier builds and their digest file are removed first, so that an archiving
# that fails leaves neither.
include("${CMAKE_CURRENT_LIST_DIR}/bundle_checks.cmake")
include("${IDENTITY}")
get_filename_component(folder "${BUNDLE}" DIRECTORY)
set(name "${VELMORA_ARCHIVE_PREFIX}${RELEASE_VERSION}.zip")
velmora_remove_archives("${folder}")
execute_process(COMMAND "${RELEASE_TOOL}" archive --folder "${BUNDLE}" --out "${folder}/${name}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The installer bundle could not be archived: ${errors}")
endif()
file(SHA256 "${folder}/${name}" digest)
file(WRITE "${DIGEST}" "${digest}  ${name}\n")
message("SHA-256 (${name}) = ${digest}")
