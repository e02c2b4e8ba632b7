# The code-signing anchor, the one root certificate that `anchor apple generic` trusts, and
# the development CA under it.
#
# A development CA is generated once into <build>/dev-keys/codesign/ (VELMORA_CODESIGN_KEYS):
#   root.pem, root-key.pem                  the development root
#   intermediate.pem, intermediate-key.pem  Developer ID intermediate (1.2.840.113635.100.6.2.6)
#   leaf.pem, leaf-key.pem                  Developer ID Application leaf of team DEVTEAM001
#                                           (OU DEVTEAM001, 1.2.840.113635.100.6.1.13)
#   leaf-chain.pem                          leaf and intermediate, for `codesign --certs`
#   openssl.cnf                             the extension sections they were issued with
# VELMORA_CODESIGN_ANCHOR names a PEM certificate to trust instead of the development root.
# Private keys never leave the build tree.
set(VELMORA_CODESIGN_ANCHOR "" CACHE FILEPATH "PEM file of the code-signing anchor certificate")

set(VELMORA_CODESIGN_KEYS "${VELMORA_DEV_KEYS}/codesign")
file(MAKE_DIRECTORY "${VELMORA_CODESIGN_KEYS}")
set(codesign_config "${VELMORA_CODESIGN_KEYS}/openssl.cnf")
configure_file("${CMAKE_CURRENT_LIST_DIR}/codesign-ca.cnf" "${codesign_config}" COPYONLY)

# Issues NAME.pem with NAME-key.pem (RSA 2048, as Developer ID certificates are, which signs
# deterministically) from the given extension section and subject;
# further arguments go to `openssl req` (the issuer, marker extensions).
function(velmora_issue_certificate name section subject)
    set(key "${VELMORA_CODESIGN_KEYS}/${name}-key.pem")
    velmora_openssl(req -x509 -config "${codesign_config}" -extensions ${section}
                    -newkey rsa:2048 -noenc -keyout "${key}"
                    -subj "${subject}" -days 7300 -out "${VELMORA_CODESIGN_KEYS}/${name}.pem"
                    ${ARGN})
    file(CHMOD "${key}" PERMISSIONS OWNER_READ OWNER_WRITE)
endfunction()

set(codesign_ca_complete TRUE)
foreach(name root root-key intermediate intermediate-key leaf leaf-key leaf-chain)
    if(NOT EXISTS "${VELMORA_CODESIGN_KEYS}/${name}.pem")
        set(codesign_ca_complete FALSE)
    endif()
endforeach()
if(NOT codesign_ca_complete)
    set(keys "${VELMORA_CODESIGN_KEYS}")
    velmora_issue_certificate(root root
        "/O=Velmora Development/CN=Velmora Development Code Signing Root")
    velmora_issue_certificate(intermediate intermediate
        "/O=Velmora Development/CN=Developer ID Certification Authority (development)"
        -CA "${keys}/root.pem" -CAkey "${keys}/root-key.pem"
        -addext "1.2.840.113635.100.6.2.6=ASN1:NULL")
    velmora_issue_certificate(leaf leaf
        "/CN=Developer ID Application: Velmora Development (DEVTEAM001)/OU=DEVTEAM001/O=Velmora Development"
        -CA "${keys}/intermediate.pem" -CAkey "${keys}/intermediate-key.pem"
        -addext "1.2.840.113635.100.6.1.13=ASN1:NULL")
    file(READ "${keys}/leaf.pem" leaf_text)
    file(READ "${keys}/intermediate.pem" intermediate_text)
    file(WRITE "${keys}/leaf-chain.pem" "${leaf_text}${intermediate_text}")
endif()

if(VELMORA_CODESIGN_ANCHOR)
    set(codesign_anchor_source "${VELMORA_CODESIGN_ANCHOR}")
else()
    set(codesign_anchor_source "${VELMORA_CODESIGN_KEYS}/root.pem")
endif()
# Normalised to exactly one PEM certificate, which the build compiles into the layer.
set(codesign_anchor_pem "${CMAKE_BINARY_DIR}/codesign-anchor/anchor.pem")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/codesign-anchor")
velmora_openssl(x509 -in "${codesign_anchor_source}" -out "${codesign_anchor_pem}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${codesign_anchor_source}")
file(READ "${codesign_anchor_pem}" VELMORA_CODESIGN_ANCHOR_PEM_TEXT)

# The Developer ID identity the build signs the programs of the installer bundle with (the
# verifier, the installer, and the bundled ditto and codesign): a private key and its
# certificate chain, leaf first, each a file or a pkcs11: URI of an object on a token. Both are
# read where they are, by the codesign layer program at build time; neither is copied into the
# build tree or printed. Empty, the development leaf of team DEVTEAM001. A key on a token signs
# behind the PIN held in VELMORA_SIGNING_PIN_FILE, which codesign reads at build time (never
# copied or printed), or, that setting empty, the PIN the token's own PIN pad takes.
# STRING, not FILEPATH: CMake would turn a URI given on the command line into a path.
set(VELMORA_SIGNING_KEY "" CACHE STRING
    "Developer ID private key that signs the bundled programs: a PEM file or a pkcs11: URI")
set(VELMORA_SIGNING_CERTS "" CACHE STRING
    "Developer ID certificate chain (leaf first): a PEM file or a pkcs11: URI of the certificate")
set(VELMORA_SIGNING_PIN_FILE "" CACHE FILEPATH
    "File holding the PIN of the token of VELMORA_SIGNING_KEY; empty: the token's PIN pad")
if(VELMORA_SIGNING_KEY AND VELMORA_SIGNING_CERTS)
    set(signing_key "${VELMORA_SIGNING_KEY}")
    set(signing_certs "${VELMORA_SIGNING_CERTS}")
elseif(VELMORA_SIGNING_KEY OR VELMORA_SIGNING_CERTS)
    message(FATAL_ERROR "VELMORA_SIGNING_KEY and VELMORA_SIGNING_CERTS are set together or not at all")
else()
    set(signing_key "${VELMORA_CODESIGN_KEYS}/leaf-key.pem")
    set(signing_certs "${VELMORA_CODESIGN_KEYS}/leaf-chain.pem")
endif()

# Each file of the identity must exist; each object on a token is read, its public half only:
# the key's public key, written into the build tree for the check below, and the certificate.
include("${CMAKE_CURRENT_LIST_DIR}/TokenObject.cmake")
set(signing_public "${CMAKE_BINARY_DIR}/codesign-anchor/signing-public.der")
if(signing_key MATCHES "^pkcs11:")
    velmora_read_token_object(VELMORA_SIGNING_KEY "${signing_key}" pubkey "${signing_public}")
endif()
if(signing_certs MATCHES "^pkcs11:")
    velmora_read_token_object(VELMORA_SIGNING_CERTS "${signing_certs}" cert
                              "${CMAKE_BINARY_DIR}/codesign-anchor/signing-certificate.der")
endif()
foreach(file IN ITEMS "${signing_key}" "${signing_certs}" "${VELMORA_SIGNING_PIN_FILE}")
    if(file STREQUAL "" OR file MATCHES "^pkcs11:")
        continue()
    endif()
    if(NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}")
        message(FATAL_ERROR "The signing identity's file ${file} is not an absolute path of an existing file")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endforeach()
if(VELMORA_SIGNING_PIN_FILE AND NOT signing_key MATCHES "^pkcs11:")
    message(FATAL_ERROR "VELMORA_SIGNING_PIN_FILE is the PIN of a key on a token, but VELMORA_SIGNING_KEY is no pkcs11: URI")
endif()

# The Developer ID key must be RSA: its signatures are deterministic, so that the same bundle
# signed again gives the same bytes and the archive is reproducible (an EC signature differs
# every time). Only its public half is written out, into the build tree, and nothing of the key
# is printed; a key on a token gave it above.
function(velmora_refuse_signing_key reason)
    message(NOTICE "VELMORA_SIGNING_KEY ${VELMORA_SIGNING_KEY}: ${reason}")
    message(FATAL_ERROR "VELMORA_SIGNING_KEY refused")
endfunction()
if(VELMORA_SIGNING_KEY AND NOT signing_key MATCHES "^pkcs11:")
    execute_process(COMMAND "${OPENSSL_PROGRAM}" pkey -in "${VELMORA_SIGNING_KEY}" -passin pass:
                            -pubout -outform DER -out "${signing_public}"
                    RESULT_VARIABLE signing_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT signing_status EQUAL 0)
        velmora_refuse_signing_key("openssl cannot read it as an unencrypted PEM private key; give the Developer ID key without a passphrase")
    endif()
endif()
if(VELMORA_SIGNING_KEY)
    file(READ "${signing_public}" signing_public_hex HEX)
    if(NOT signing_public_hex MATCHES "${VELMORA_RSA_SPKI_PATTERN}")
        velmora_refuse_signing_key("not an RSA key; give an RSA Developer ID key, whose signatures, unlike EC ones, make the same archive from the same inputs")
    endif()
endif()

# The options that make codesign sign with the identity, for add_custom_command: the ";" between
# a URI's attributes kept inside its one argument.
string(REPLACE ";" "$<SEMICOLON>" key_option "${signing_key}")
string(REPLACE ";" "$<SEMICOLON>" certs_option "${signing_certs}")
set(VELMORA_SIGNING_OPTIONS --sign "${key_option}")
if(VELMORA_SIGNING_PIN_FILE)
    list(APPEND VELMORA_SIGNING_OPTIONS --pin-file "${VELMORA_SIGNING_PIN_FILE}")
endif()
list(APPEND VELMORA_SIGNING_OPTIONS --certs "${certs_option}")

# Set when the bundle's programs would carry the development identity while the anchor is
# another root: it does not trust them, so the verifier refuses every customer release (it
# checks its own Developer ID signature for those). The bundle's build stops such a payload.
set(VELMORA_DEVELOPMENT_SIGNING_UNTRUSTED OFF)
file(READ "${VELMORA_CODESIGN_KEYS}/root.pem" development_root_text)
if(NOT VELMORA_SIGNING_KEY AND NOT VELMORA_CODESIGN_ANCHOR_PEM_TEXT STREQUAL development_root_text)
    set(VELMORA_DEVELOPMENT_SIGNING_UNTRUSTED ON)
endif()

# Appends the build's Developer ID signature to FILE after TARGET is built, replacing any.
function(velmora_sign_after_build target file)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "$<TARGET_FILE:codesign>" ${VELMORA_SIGNING_OPTIONS} "${file}"
        VERBATIM)
    add_dependencies(${target} codesign)
endfunction()
