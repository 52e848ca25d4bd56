# JUCE 7.0.5's VST3 wrapper copies a bus's channel mapping (a BigInteger and a vector) in every
# audio block (`const auto mapping = map[busIndex];` in juce_VST3Common.h's setUpInputChannels):
# an allocation and a free on the host's audio thread. JUCE 8 takes a reference there. Where the
# JUCE in use still has the copy, the VST3 wrapper is compiled against a copy of that one header
# with the reference taken, found ahead of JUCE's own; any other JUCE is left as it is.
set(juce_vst3_common "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
set(juce_vst3_copy_line "const auto mapping = map[busIndex];")

if(NOT EXISTS "${juce_vst3_common}")
    return()
endif()
file(READ "${juce_vst3_common}" juce_vst3_common_text)
string(FIND "${juce_vst3_common_text}" "${juce_vst3_copy_line}" juce_vst3_copy_at)
if(juce_vst3_copy_at GREATER -1)
    set(mended_modules "${CMAKE_BINARY_DIR}/juce-mended")
    string(REPLACE "${juce_vst3_copy_line}" "const auto& mapping = map[busIndex];"
           juce_vst3_common_text "${juce_vst3_common_text}")
    file(MAKE_DIRECTORY "${mended_modules}/juce_audio_processors/format_types")
    # Written only when it changes, so that a new configure does not compile the wrapper again.
    file(WRITE "${mended_modules}/juce_VST3Common.h.new" "${juce_vst3_common_text}")
    file(COPY_FILE "${mended_modules}/juce_VST3Common.h.new"
         "${mended_modules}/juce_audio_processors/format_types/juce_VST3Common.h" ONLY_IF_DIFFERENT)
    target_include_directories(Zelto_VST3 BEFORE PRIVATE "${mended_modules}")
    message(STATUS "The VST3 wrapper takes each bus's channel mapping by reference (${mended_modules})")
endif()
