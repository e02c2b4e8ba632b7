# Proves the installer bundle's payload with the bundle's own programs, as the installer will,
# and writes the installer's build constants and its guide from the payload's signed manifest
# (run with cmake -P).
#
# In: PAYLOAD, the bundle's payload.zip; PAYLOAD_SETTING, the VELMORA_PAYLOAD it was copied
# from (empty for the demo release); VERIFIER, the bundle's signed verifier; for each helper
# program NAME (DITTO, CODESIGN) either NAME_BUNDLED, the bundled file, or NAME_SYSTEM, the
# system program's path; WORK, a scratch folder; TEMPLATE and GUIDE_TEMPLATE; ARCHIVES, the
# build folder, where the archive of the bundle goes; DEVELOPMENT_SIGNING_UNTRUSTED, set when
# the bundle's programs carry the development identity under a production anchor.
# Out: OUT (the constants, rewritten only when their text changes), GUIDE, and IDENTITY (the
# release identity as CMake settings, for the archive's name).
#
cmake_minimum_required(VERSION 3.25)

# A payload the bundle's verifier or codesign refuses stops the build with the reason, and the
# bundle's payload.zip is removed with the constants and guide of any earlier run, and the
# build folder's archive and digest file with them: a bundle that cannot install, or the
# archive of an earlier one, is never left behind.
include("${CMAKE_CURRENT_LIST_DIR}/bundle_checks.cmake")

if(PAYLOAD_SETTING)
    set(payload_name "VELMORA_PAYLOAD ${PAYLOAD_SETTING}")
else()
    set(payload_name "the demo payload")
endif()

# The reason on one line of its own, unwrapped, then the error that stops the build.
function(refuse reason)
    file(REMOVE "${PAYLOAD}" "${OUT}" "${GUIDE}" "${IDENTITY}")
    file(REMOVE_RECURSE "${WORK}")
    velmora_remove_archives("${ARCHIVES}")
    message(NOTICE "Installer bundle not made: ${payload_name} ${reason}")
    message(FATAL_ERROR "Installer bundle not made")
endfunction()

# The path of a helper program: its bundled file, or the system program the settings name.
function(helper_program name out)
    if(${name}_BUNDLED)
        set(${out} "${${name}_BUNDLED}" PARENT_SCOPE)
    else()
        set(${out} "${${name}_SYSTEM}" PARENT_SCOPE)
    endif()
endfunction()

function(run_or_refuse reason)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        string(STRIP "${errors}" errors)
        refuse("${reason}: ${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# 1. Unpacked with the bundle's ditto into a fresh scratch folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
helper_program(DITTO ditto)
helper_program(CODESIGN codesign)
run_or_refuse("cannot be unpacked" "${ditto}" -x -k "${PAYLOAD}" "${WORK}")
set(envelope "${WORK}/${VELMORA_ENVELOPE_FILE}")
set(extension "${WORK}/${VELMORA_PAYLOAD_EXTENSION}")
if(NOT EXISTS "${envelope}" OR IS_DIRECTORY "${envelope}" OR NOT IS_DIRECTORY "${extension}")
    refuse("is not an installer payload: it holds no ${VELMORA_ENVELOPE_FILE} beside an ${VELMORA_PAYLOAD_EXTENSION} folder")
endif()

# 2. Proven by the bundle's verifier, with the team a customer release names required; the
# runtime files the panel's helper requires listed; then its helper's signature checked by the
# bundle's codesign. A customer release whose bundle the verifier would refuse for the
# development identity is stopped first, naming the settings that mend it.
velmora_read_requirements("${envelope}" channel team)
if(channel STREQUAL "customer" AND DEVELOPMENT_SIGNING_UNTRUSTED)
    refuse("${VELMORA_DEVELOPMENT_SIGNING_REFUSAL}")
endif()
set(requirements)
if(team)
    set(requirements --require-channel customer --require-team "${team}")
endif()
run_or_refuse("is refused by the bundle's verifier (with the build's VELMORA_RELEASE_PUBLIC_KEY and VELMORA_CODESIGN_ANCHOR)"
              "${VERIFIER}" "${envelope}" "${extension}" ${requirements})
set(report "${output}")
# The verifier proved that the folder holds exactly what the inventory lists, so a file present
# is a file listed.
set(unlisted)
foreach(runtime_file ${VELMORA_RUNTIME_FILES})
    if(NOT EXISTS "${extension}/${runtime_file}" OR IS_DIRECTORY "${extension}/${runtime_file}")
        list(APPEND unlisted "${runtime_file}")
    endif()
endforeach()
if(unlisted)
    list(JOIN unlisted ", " unlisted)
    refuse("lists no ${unlisted} in its inventory, which the panel's helper requires of every installation (it would answer every request with \"Incomplete runtime inventory\"): add the file to the release folder, then make, sign and pack the release again")
endif()
run_or_refuse("has a helper whose code signature the bundle's codesign refuses"
              "${codesign}" --verify --strict --all-architectures
              "${extension}/${VELMORA_HELPER_FILE}")
file(REMOVE_RECURSE "${WORK}")

# 3. The release identity, from the verifier's report of the signed manifest.
string(JSON RELEASE_VERSION GET "${report}" version)
string(JSON HELPER_VERSION GET "${report}" helper_version)
string(JSON HELPER_ABI GET "${report}" helper_abi)
string(JSON CHANNEL GET "${report}" channel)
if(CHANNEL STREQUAL "customer" AND NOT team)
    refuse("is a customer release whose team could not be read from its manifest")
endif()
set(TEAM "${team}")

file(SHA256 "${PAYLOAD}" PAYLOAD_SHA)
file(SHA256 "${VERIFIER}" VERIFIER_SHA)
foreach(name DITTO CODESIGN)
    set(${name}_SHA "")
    if(${name}_BUNDLED)
        file(SHA256 "${${name}_BUNDLED}" ${name}_SHA)
    endif()
    string(REPLACE "\\" "\\\\" escaped "${${name}_SYSTEM}")
    string(REPLACE "\"" "\\\"" ${name}_SYSTEM_TEXT "${escaped}")
endforeach()
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
configure_file("${GUIDE_TEMPLATE}" "${GUIDE}" @ONLY)
set(identity "set(RELEASE_VERSION \"${RELEASE_VERSION}\")\nset(CHANNEL \"${CHANNEL}\")\n")
set(written "")
if(EXISTS "${IDENTITY}")
    file(READ "${IDENTITY}" written)
endif()
if(NOT written STREQUAL identity)
    file(WRITE "${IDENTITY}" "${identity}")
endif()
