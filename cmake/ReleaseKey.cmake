# The release-signing public key every program trusts.
#
# VELMORA_RELEASE_PUBLIC_KEY names a PEM file holding the production public key. Left empty,
# a development RSA-3072 pair is generated once into <build>/dev-keys/ and its public half
# is used. The private half never leaves the build tree.
set(VELMORA_RELEASE_PUBLIC_KEY "" CACHE FILEPATH "PEM file of the release-signing public key")

set(VELMORA_DEV_KEYS "${CMAKE_BINARY_DIR}/dev-keys")
set(VELMORA_RELEASE_DIR "${CMAKE_BINARY_DIR}/release-key")
file(MAKE_DIRECTORY "${VELMORA_RELEASE_DIR}")

function(velmora_openssl)
    execute_process(COMMAND "${OPENSSL_PROGRAM}" ${ARGN}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "openssl ${ARGN} failed: ${errors}")
    endif()
endfunction()

if(VELMORA_RELEASE_PUBLIC_KEY)
    set(release_public_source "${VELMORA_RELEASE_PUBLIC_KEY}")
else()
    file(MAKE_DIRECTORY "${VELMORA_DEV_KEYS}")
    set(release_private "${VELMORA_DEV_KEYS}/release-private.pem")
    set(release_public_source "${VELMORA_DEV_KEYS}/release-public.pem")
    if(NOT EXISTS "${release_private}")
        velmora_openssl(genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072
                        -out "${release_private}")
        file(CHMOD "${release_private}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
    if(NOT EXISTS "${release_public_source}")
        velmora_openssl(pkey -in "${release_private}" -pubout -out "${release_public_source}")
    endif()
endif()

# Normalise whatever was given to one SubjectPublicKeyInfo, then derive every embedded form.
set(release_spki_der "${VELMORA_RELEASE_DIR}/release-public.der")
set(VELMORA_RELEASE_PUBLIC_PEM "${VELMORA_RELEASE_DIR}/release-public.pem")
velmora_openssl(pkey -pubin -in "${release_public_source}" -outform DER -out "${release_spki_der}")
velmora_openssl(pkey -pubin -in "${release_public_source}" -out "${VELMORA_RELEASE_PUBLIC_PEM}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${release_public_source}")

file(SHA256 "${release_spki_der}" VELMORA_RELEASE_KEY_ID)
file(READ "${VELMORA_RELEASE_PUBLIC_PEM}" VELMORA_RELEASE_PEM_TEXT)
string(REGEX REPLACE "-----[A-Z ]+-----" "" spki_base64 "${VELMORA_RELEASE_PEM_TEXT}")
string(REGEX REPLACE "[\r\n\t ]" "" VELMORA_RELEASE_SPKI_BASE64 "${spki_base64}")
