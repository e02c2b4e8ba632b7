# Reads the public half of an object on a PKCS#11 token, named by a pkcs11: URI (RFC 7512), with
# OpenSC's pkcs11-tool: the public key of a key pair or a certificate, never a private key. The
# token is reached through the module of the URI's module-path query attribute, else through
# p11-kit's proxy module, which loads every module p11-kit knows. Reading public objects needs no
# login, so no PIN is asked for or read here.
#
# The path attributes token (the token's label), object (the object's label) and id select the
# token and the object; the others narrow what the signing program looks for and are not needed
# to find the public half. A pin-value or pin-source attribute is refused: a PIN in the URI
# would stand in the CMake cache and on every command line that names the key.

# TEXT with every %XX escape replaced by its byte, in OUT.
function(velmora_percent_decode text out)
    set(decoded "")
    while(text MATCHES "^([^%]*)%([0-9A-Fa-f][0-9A-Fa-f])(.*)$")
        set(before "${CMAKE_MATCH_1}")
        set(after "${CMAKE_MATCH_3}")
        math(EXPR code "0x${CMAKE_MATCH_2}")
        string(ASCII ${code} byte)
        string(APPEND decoded "${before}${byte}")
        set(text "${after}")
    endwhile()
    set(${out} "${decoded}${text}" PARENT_SCOPE)
endfunction()

# TEXT as the hex of its bytes, in OUT (pkcs11-tool takes an id so): a %XX escape is that byte,
# any other character its own. Kept apart from the decoding above, as an id may hold a zero byte.
function(velmora_percent_hex text out)
    set(hex "")
    while(text MATCHES "^(%([0-9A-Fa-f][0-9A-Fa-f])|[^%])(.*)$")
        set(text "${CMAKE_MATCH_3}")
        if(NOT CMAKE_MATCH_2 STREQUAL "")
            string(APPEND hex "${CMAKE_MATCH_2}")
        else()
            string(HEX "${CMAKE_MATCH_1}" byte)
            string(APPEND hex "${byte}")
        endif()
    endwhile()
    if(NOT text STREQUAL "")
        message(FATAL_ERROR "A pkcs11: URI's id holds a % that starts no %XX escape: ${text}")
    endif()
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Stops configuring with one line naming SETTING, its URI and REASON (a notice: CMake does not
# break its lines, as it breaks an error's).
function(velmora_refuse_token_object setting uri reason)
    message(NOTICE "${setting} ${uri}: ${reason}")
    message(FATAL_ERROR "${setting} refused")
endfunction()

# Writes the DER of the object of URI that is of TYPE (pubkey or cert, as pkcs11-tool names
# them) to the file OUT; a URI it cannot read stops configuring with a line naming SETTING.
function(velmora_read_token_object setting uri type out)
    if(NOT uri MATCHES "^pkcs11:([^?]*)(\\?(.*))?$")
        velmora_refuse_token_object("${setting}" "${uri}" "not a pkcs11: URI")
    endif()
    # The path's attributes are separated by ";", a CMake list already; the query's by "&".
    set(path_attributes "${CMAKE_MATCH_1}")
    string(REPLACE "&" ";" query_attributes "${CMAKE_MATCH_3}")
    find_package(PkgConfig REQUIRED)
    pkg_get_variable(P11_KIT_PROXY_MODULE p11-kit-1 proxy_module)
    set(module "${P11_KIT_PROXY_MODULE}")
    set(selection)
    foreach(attribute IN LISTS path_attributes query_attributes)
        if(NOT attribute MATCHES "^([a-z-]+)=(.*)$")
            continue()
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_2}")
        if(name MATCHES "^pin-(value|source)$")
            velmora_refuse_token_object("${setting}" "(URI not shown)"
                "names its PIN; give the PIN in VELMORA_SIGNING_PIN_FILE instead")
        elseif(name STREQUAL "id")
            velmora_percent_hex("${value}" id)
            list(APPEND selection --id "${id}")
        elseif(name MATCHES "^(token|object|module-path)$")
            velmora_percent_decode("${value}" decoded)
            if(name STREQUAL "token")
                list(APPEND selection --token-label "${decoded}")
            elseif(name STREQUAL "object")
                list(APPEND selection --label "${decoded}")
            else()
                set(module "${decoded}")
            endif()
        endif()
    endforeach()
    if(NOT module)
        velmora_refuse_token_object("${setting}" "${uri}"
            "no module-path, and p11-kit's proxy module is not installed (libp11-kit-dev, p11-kit-modules)")
    endif()
    find_program(VELMORA_PKCS11_TOOL pkcs11-tool REQUIRED)
    execute_process(COMMAND "${VELMORA_PKCS11_TOOL}" --module "${module}" ${selection}
                            --read-object --type ${type} --output-file "${out}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        string(STRIP "${errors}" errors)
        string(REPLACE "\n" "; " errors "${errors}")
        velmora_refuse_token_object("${setting}" "${uri}"
            "pkcs11-tool cannot read its ${type} object: ${errors}")
    endif()
endfunction()
