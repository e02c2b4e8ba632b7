# The release-signing public keys the programs trust, as one generated table.
#
# VELMORA_RELEASE_PUBLIC_KEY names a PEM file holding the production public key: the current
# key, which signs every new release. Left empty, a development RSA-3072 pair is generated once
# into <build>/dev-keys/ and its public half is used.
#
# VELMORA_PREVIOUS_RELEASE_KEYS lists PEM files of retired release keys, which the verifier
# trusts only when asked to accept previous keys (the installer's check of an earlier
# installation), and the helper never. In the development build a development previous pair is
# generated once too (release-previous-private.pem, release-previous-public.pem) and its public
# half is trusted as a previous key besides those the setting names, so that the tests can sign
# with a retired key. Private halves never leave the build tree.
#
# Every key is normalised with openssl to one SubjectPublicKeyInfo DER, and the table
# <build>/generated/platform/release_keys.h (from platform/release_keys.h.in) holds each one's
# id, DER and role.
set(VELMORA_RELEASE_PUBLIC_KEY "" CACHE FILEPATH "PEM file of the release-signing public key")
set(VELMORA_PREVIOUS_RELEASE_KEYS "" CACHE STRING
    "PEM files of retired release-signing public keys (a CMake list)")

set(VELMORA_DEV_KEYS "${CMAKE_BINARY_DIR}/dev-keys")
# The start of a SubjectPublicKeyInfo DER, in lower-case hex, whose algorithm is rsaEncryption
# (1.2.840.113549.1.1.1, NULL parameters).
set(VELMORA_RSA_SPKI_PATTERN "^30(82....|81..|[0-7].)300d06092a864886f70d0101010500")
set(VELMORA_RELEASE_DIR "${CMAKE_BINARY_DIR}/release-key")
file(MAKE_DIRECTORY "${VELMORA_RELEASE_DIR}")

function(velmora_openssl)
    execute_process(COMMAND "${OPENSSL_PROGRAM}" ${ARGN}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "openssl ${ARGN} failed: ${errors}")
    endif()
endfunction()

# The development pair <build>/dev-keys/NAME-private.pem and NAME-public.pem, made once; sets
# OUT to the public half's path.
function(velmora_development_release_pair name out)
    file(MAKE_DIRECTORY "${VELMORA_DEV_KEYS}")
    set(private "${VELMORA_DEV_KEYS}/${name}-private.pem")
    set(public "${VELMORA_DEV_KEYS}/${name}-public.pem")
    if(NOT EXISTS "${private}")
        velmora_openssl(genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out "${private}")
        file(CHMOD "${private}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
    if(NOT EXISTS "${public}")
        velmora_openssl(pkey -in "${private}" -pubout -out "${public}")
    endif()
    set(${out} "${public}" PARENT_SCOPE)
endfunction()

if(VELMORA_RELEASE_PUBLIC_KEY)
    set(release_current_source "${VELMORA_RELEASE_PUBLIC_KEY}")
    set(release_previous_sources ${VELMORA_PREVIOUS_RELEASE_KEYS})
else()
    velmora_development_release_pair(release release_current_source)
    velmora_development_release_pair(release-previous release_development_previous)
    set(release_previous_sources ${VELMORA_PREVIOUS_RELEASE_KEYS} "${release_development_previous}")
endif()

set(release_key_ids "")
set(VELMORA_RELEASE_KEY_ARRAYS "")
set(VELMORA_RELEASE_KEY_ENTRIES "")

# Adds the PEM public key SOURCE, named by SETTING in messages, to the table as the current key
# (CURRENT "true") or a previous one ("false"). Configuring fails when SOURCE is not the
# absolute path of an RSA public key, or names a key already in the table.
macro(velmora_trust_release_key setting source current)
    if(NOT IS_ABSOLUTE "${source}" OR NOT EXISTS "${source}")
        message(FATAL_ERROR "${setting}: ${source} is not an absolute path of an existing file")
    endif()
    list(LENGTH release_key_ids release_key_index)
    set(release_key_der "${VELMORA_RELEASE_DIR}/key-${release_key_index}.der")
    execute_process(COMMAND "${OPENSSL_PROGRAM}" pkey -pubin -in "${source}" -outform DER
                            -out "${release_key_der}"
                    RESULT_VARIABLE release_key_status OUTPUT_QUIET ERROR_QUIET)
    set(release_key_hex "")
    if(release_key_status EQUAL 0)
        file(READ "${release_key_der}" release_key_hex HEX)
    endif()
    # An RSA key, the only kind the programs import.
    if(NOT release_key_hex MATCHES "${VELMORA_RSA_SPKI_PATTERN}")
        message(FATAL_ERROR "${setting}: ${source} is not an RSA public key")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    file(SHA256 "${release_key_der}" release_key_id)
    list(FIND release_key_ids "${release_key_id}" release_key_found)
    if(release_key_found EQUAL 0)
        message(FATAL_ERROR "${setting}: ${source} is the current release key (VELMORA_RELEASE_PUBLIC_KEY)")
    elseif(release_key_found GREATER 0)
        message(FATAL_ERROR "${setting}: the key of ${source} is given twice")
    endif()
    list(APPEND release_key_ids "${release_key_id}")
    string(REGEX REPLACE "(..)" "0x\\1," release_key_bytes "${release_key_hex}")
    string(REGEX REPLACE "((0x..,){16})" "\\1\n    " release_key_bytes "${release_key_bytes}")
    string(APPEND VELMORA_RELEASE_KEY_ARRAYS
           "inline constexpr std::uint8_t kReleaseKey${release_key_index}[] = {\n"
           "    ${release_key_bytes}};\n")
    string(APPEND VELMORA_RELEASE_KEY_ENTRIES
           "    {\"${release_key_id}\", kReleaseKey${release_key_index}, ${current}},\n")
endmacro()

velmora_trust_release_key(VELMORA_RELEASE_PUBLIC_KEY "${release_current_source}" true)
foreach(source IN LISTS release_previous_sources)
    velmora_trust_release_key(VELMORA_PREVIOUS_RELEASE_KEYS "${source}" false)
endforeach()

# The current key in PEM, for the tests that compare the release tool's key id with it.
set(VELMORA_RELEASE_PUBLIC_PEM "${VELMORA_RELEASE_DIR}/release-public.pem")
velmora_openssl(pkey -pubin -in "${release_current_source}" -out "${VELMORA_RELEASE_PUBLIC_PEM}")

configure_file("${PROJECT_SOURCE_DIR}/platform/release_keys.h.in"
               "${CMAKE_BINARY_DIR}/generated/platform/release_keys.h" @ONLY)
