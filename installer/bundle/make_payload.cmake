# Makes the demo release and packs it as the installer's payload (run with cmake -P):
# copies EXTENSION to WORK/extension, replaces its native/velmora-helper by HELPER signed with
# the development Developer ID leaf in SIGNING_KEYS, inventories it as VERSION of CHANNEL,
# signs the envelope with RELEASE_KEY and packs both into OUT with `velmora-release payload`.

function(run)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT_FILE" "COMMAND")
    set(output)
    if(arg_OUTPUT_FILE)
        set(output OUTPUT_FILE "${arg_OUTPUT_FILE}")
    endif()
    execute_process(COMMAND ${arg_COMMAND} ${output} RESULT_VARIABLE status
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${arg_COMMAND} failed: ${errors}")
    endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/../../format/layout.cmake")
set(root "${WORK}/${VELMORA_PAYLOAD_EXTENSION}")
set(envelope "${WORK}/${VELMORA_ENVELOPE_FILE}")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${EXTENSION}/" DESTINATION "${root}")
set(helper "${root}/${VELMORA_HELPER_FILE}")
file(COPY_FILE "${HELPER}" "${helper}")
file(CHMOD "${helper}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
run(COMMAND "${CODESIGN}" --sign "${SIGNING_KEYS}/leaf-key.pem"
            --certs "${SIGNING_KEYS}/leaf-chain.pem" "${helper}")
run(COMMAND "${RELEASE_TOOL}" manifest --root "${root}" --version "${VERSION}"
            --channel "${CHANNEL}"
    OUTPUT_FILE "${WORK}/manifest.json")
run(COMMAND "${RELEASE_TOOL}" sign --payload "${WORK}/manifest.json" --key "${RELEASE_KEY}"
    OUTPUT_FILE "${envelope}")
file(REMOVE "${OUT}")
run(COMMAND "${RELEASE_TOOL}" payload --root "${root}" --envelope "${envelope}" --out "${OUT}")
