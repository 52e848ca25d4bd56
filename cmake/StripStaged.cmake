# Run by CPack on its staging folder before packing: strips every ELF file as Debian's dh_strip
# does (symbol tables, compiler comments and notes go; the dynamic symbols hosts look up stay).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(
            COMMAND "${CPACK_ZELTO_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                    "${file}"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
