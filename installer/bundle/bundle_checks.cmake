# What the installer bundle's configure and its build-time proof (shipped_build.cmake) both know
# of a payload and of the archive made from the bundle; the names are format/layout.cmake's.
include("${CMAKE_CURRENT_LIST_DIR}/../../format/layout.cmake")

# The release's channel and, for a customer release, its team, read from the envelope's
# manifest so that the verifier is run with the requirements the installer will give it. The
# verifier proves what is read here; what cannot be read is left for it to refuse.
function(velmora_read_requirements envelope out_channel out_team)
    set(channel "")
    set(team "")
    file(SIZE "${envelope}" bytes)
    if(bytes LESS_EQUAL VELMORA_ENVELOPE_LIMIT)
        file(READ "${envelope}" text)
        string(JSON manifest ERROR_VARIABLE error GET "${text}" payload_json)
        if(NOT error)
            string(JSON channel ERROR_VARIABLE error GET "${manifest}" channel)
            if(channel STREQUAL "customer")
                string(JSON team ERROR_VARIABLE error GET "${manifest}" apple_team_id)
            endif()
        endif()
    endif()
    set(${out_channel} "${channel}" PARENT_SCOPE)
    set(${out_team} "${team}" PARENT_SCOPE)
endfunction()

# Why a customer payload is refused when the bundle's programs would carry the development
# identity under a production anchor (VELMORA_DEVELOPMENT_SIGNING_UNTRUSTED).
set(VELMORA_DEVELOPMENT_SIGNING_REFUSAL "is a customer release, but the bundle's programs would be signed with the development identity, which the production VELMORA_CODESIGN_ANCHOR does not trust: set VELMORA_SIGNING_KEY and VELMORA_SIGNING_CERTS to the team's Developer ID key and certificate chain")

# The digest file the build writes beside the archive.
set(VELMORA_ARCHIVE_DIGEST "Velmora Installer.zip.sha256")

# Removes every installer archive and the digest file from FOLDER, the build folder: a build
# that cannot ship leaves nothing that could be published.
function(velmora_remove_archives folder)
    file(GLOB archives "${folder}/${VELMORA_ARCHIVE_PREFIX}*.zip")
    file(REMOVE ${archives} "${folder}/${VELMORA_ARCHIVE_DIGEST}")
endfunction()
