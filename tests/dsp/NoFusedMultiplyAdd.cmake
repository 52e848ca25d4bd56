# cmake -DOBJDUMP=<objdump> -DLIBRARY=<static library> -P NoFusedMultiplyAdd.cmake
# Fails when the library's arm64 code holds a fused multiply-add or multiply-subtract, scalar
# (fmadd, fmsub, fnmadd, fnmsub) or vector (fmla, fmls).
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${LIBRARY}"
                OUTPUT_VARIABLE disassembly RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not read ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]*[ \t](fn?madd|fn?msub|fml[as])[ \t][^\n]*" fused "${disassembly}")
string(REGEX MATCHALL "[ \t]fmul[ \t]" multiplies "${disassembly}")
list(LENGTH fused fusedCount)
list(LENGTH multiplies multiplyCount)
if(multiplyCount EQUAL 0)
    message(FATAL_ERROR "no fmul in ${LIBRARY}: not arm64 code, or not the filter bank")
endif()
if(fusedCount GREATER 0)
    list(SUBLIST fused 0 10 shown)
    list(JOIN shown "\n" shown)
    message(FATAL_ERROR "${fusedCount} fused multiply-add instructions in ${LIBRARY}, e.g.\n${shown}")
endif()
message(STATUS "${multiplyCount} multiplies, none fused")
