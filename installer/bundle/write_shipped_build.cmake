# Writes the installer's shipped build constants (run with cmake -P): the SHA-256 of PAYLOAD
# and of VERIFIER, each helper program (DITTO, CODESIGN) as the SHA-256 of the bundled file
# NAME_BUNDLED or the path of the system program NAME_SYSTEM, and the release identity, into
# OUT from TEMPLATE. OUT is rewritten only when its text changes.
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
