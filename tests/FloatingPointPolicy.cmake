# cmake -DCOMMANDS=<compile_commands.json> -DSOURCE_DIR=<project> -DBINARY_DIR=<build> -DFLAG=<flag>
#       -P FloatingPointPolicy.cmake
# Fails when a file of the project's own is compiled without the floating-point policy's flag: the
# output bits must not depend on which target compiled the code (cmake/BuildPolicy.cmake).
file(READ "${COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
    message(FATAL_ERROR "${COMMANDS} lists no compile command")
endif()

set(own 0)
set(without "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    # JUCE's modules, GoogleTest and files generated into the build are not ours.
    string(FIND "${file}" "${SOURCE_DIR}/" inSources)
    string(FIND "${file}" "${BINARY_DIR}/" inBuild)
    if(NOT inSources EQUAL 0 OR inBuild EQUAL 0)
        continue()
    endif()
    math(EXPR own "${own} + 1")
    string(FIND "${command}" "${FLAG}" found)
    if(found EQUAL -1)
        string(REPLACE "${SOURCE_DIR}/" "" shown "${file}")
        list(APPEND without "${shown}")
    endif()
endforeach()

list(REMOVE_DUPLICATES without)
list(LENGTH without missing)
if(missing GREATER 0)
    list(JOIN without "\n  " shown)
    message(FATAL_ERROR "${missing} of our files compiled without ${FLAG}:\n  ${shown}")
endif()
message(STATUS "${own} compile commands of our files, all with ${FLAG}")
