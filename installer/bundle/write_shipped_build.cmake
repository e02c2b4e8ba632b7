# Writes the installer's shipped build constants (run with cmake -P): the SHA-256 of PAYLOAD
# and of VERIFIER, the tool paths DITTO and CODESIGN, and the release identity, into OUT from
# TEMPLATE. OUT is rewritten only when its text changes.
file(SHA256 "${PAYLOAD}" PAYLOAD_SHA)
file(SHA256 "${VERIFIER}" VERIFIER_SHA)
foreach(path DITTO CODESIGN)
    string(REPLACE "\\" "\\\\" escaped "${${path}}")
    string(REPLACE "\"" "\\\"" ${path}_TEXT "${escaped}")
endforeach()
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
