# cmake -DOBJDUMP=<objdump> -DLIBRARY=<static library> -P ImmediateBlends.cmake
# Fails when the AVX kernel's fill and drain blend by masks in registers. While the pipeline fills
# and drains, which lanes have a sample is known when compiling, and the states are blended by
# immediates (vblendpd), one operation each; a blend by a mask in a register (vblendvpd) takes up
# to three. Only blocks shorter than the fill, and the states saved after a block, blend by masks,
# and a compiler may unroll those into several copies (GCC 14 does, more than GCC 12): so across
# the AVX kernel the immediate blends must outnumber the others at least twice over. The lanes are
# template arguments in the code; this catches a change or a compiler that makes the fill and
# drain blend by masks all the same, when the immediates all but vanish.
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn -C "${LIBRARY}"
                OUTPUT_VARIABLE disassembly RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not read ${LIBRARY}")
endif()

string(REPLACE ";" "," disassembly "${disassembly}")
string(REPLACE "\n" ";" lines "${disassembly}")
set(function "")
set(functions "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
        set(function "${CMAKE_MATCH_1}")
        string(MD5 key "${function}")
    elseif(function MATCHES "::avx::" AND line MATCHES "[ \t](vblendv?pd)[ \t]")
        if(NOT DEFINED "${key}_name")
            set("${key}_name" "${function}")
            set("${key}_vblendpd" 0)
            set("${key}_vblendvpd" 0)
            list(APPEND functions "${key}")
        endif()
        math(EXPR "${key}_${CMAKE_MATCH_1}" "${${key}_${CMAKE_MATCH_1}} + 1")
    endif()
endforeach()

if(NOT functions)
    message(FATAL_ERROR "no blend in the AVX kernel of ${LIBRARY}: not the filter bank, or no AVX kernel")
endif()
set(immediates 0)
set(masked 0)
foreach(key IN LISTS functions)
    message(STATUS "${${key}_vblendpd} vblendpd, ${${key}_vblendvpd} vblendvpd in ${${key}_name}")
    math(EXPR immediates "${immediates} + ${${key}_vblendpd}")
    math(EXPR masked "${masked} + ${${key}_vblendvpd}")
endforeach()
math(EXPR twiceMasked "2 * ${masked}")
if(immediates LESS twiceMasked)
    message(FATAL_ERROR "the AVX kernel blends by masks in registers where it should by immediates: "
                        "${immediates} vblendpd against ${masked} vblendvpd")
endif()
message(STATUS "the AVX kernel: ${immediates} vblendpd, ${masked} vblendvpd")
