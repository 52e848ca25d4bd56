# One build policy for every target that compiles Zelto's own code, on every compiler we name.

# Floating point: the output bits must not depend on whether a compiler chooses to fuse a multiply
# and an add (GCC does on arm64, Apple's clang by default). zelto_dsp passes this on to everything
# that links it, so the filter bank, the processor's crossfade and every test model of them are
# compiled alike.
add_library(zelto_fp_policy INTERFACE)
if(MSVC)
    target_compile_options(zelto_fp_policy INTERFACE /fp:precise)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang") # Clang covers AppleClang
    target_compile_options(zelto_fp_policy INTERFACE -ffp-contract=off -fno-fast-math)
endif()

# Warnings: one set for our own sources. JUCE's module sources, compiled into the same targets,
# keep JUCE's own settings, so the set is attached to source files rather than to targets.
option(ZELTO_WARNINGS_AS_ERRORS "Treat a warning in Zelto's own sources as an error" OFF)
if(MSVC)
    set(ZELTO_WARNING_FLAGS /W4)
    set(ZELTO_WARNINGS_ERROR_FLAG /WX)
else()
    set(ZELTO_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion)
    set(ZELTO_WARNINGS_ERROR_FLAG -Werror)
endif()
if(ZELTO_WARNINGS_AS_ERRORS)
    list(APPEND ZELTO_WARNING_FLAGS ${ZELTO_WARNINGS_ERROR_FLAG})
endif()

# zelto_warn_sources(<file>...): our warning set on these files, for the targets of this directory.
function(zelto_warn_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${ZELTO_WARNING_FLAGS}")
endfunction()

# zelto_warn_target(<target>): our warning set on every source the target lists itself.
function(zelto_warn_target target)
    get_target_property(sources ${target} SOURCES)
    zelto_warn_sources(${sources})
endfunction()
