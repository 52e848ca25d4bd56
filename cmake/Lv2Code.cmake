# The LV2 plug-ins' own code, in two parts:
#   ZELTO_LV2_DSP_SOURCES  the instance around the engine, its ports, the saved states of earlier
#                          builds and the bundle's description: no JUCE plug-in or GUI code
#   ZELTO_LV2_UI_SOURCES   the editor as an LV2 UI
#
# It compiles against Debian's LV2 headers (lv2-dev). JUCE's plug-in modules put a copy of their
# own, from an older LV2 release, on the include path of every target that uses them
# (format_types/LV2_SDK); zelto_add_lv2_code(NAME FROM SOURCES...) compiles the sources with the
# JUCE settings of the target FROM, whose JUCE objects they link with, less that folder.
set(ZELTO_LV2_DSP_SOURCES
    source/lv2/Lv2Ports.cpp
    source/lv2/ControlInputs.cpp
    source/lv2/LegacyLv2State.cpp
    source/lv2/Lv2SavedState.cpp
    source/lv2/SpectrumMessages.cpp
    source/lv2/SpectrumPort.cpp
    source/lv2/Lv2EqInstance.cpp
    source/lv2/Lv2Description.cpp)
set(ZELTO_LV2_UI_SOURCES
    source/lv2/Lv2EditorUi.cpp
    source/lv2/HostDrivenMessages.cpp)
zelto_warn_sources(${ZELTO_LV2_DSP_SOURCES} ${ZELTO_LV2_UI_SOURCES})

# The include folders of a JUCE target without JUCE's copy of the LV2 headers.
function(zelto_juce_includes_without_lv2 out target)
    set(${out} "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,EXCLUDE,/LV2_SDK>" PARENT_SCOPE)
endfunction()

function(zelto_add_lv2_code name from)
    add_library(${name} STATIC ${ARGN})
    zelto_juce_includes_without_lv2(includes ${from})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/source PRIVATE ${includes})
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${from},COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${from},COMPILE_OPTIONS>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # JUCE's targets carry none of our policies: the floating-point one comes with zelto_dsp only.
    target_link_libraries(${name} PUBLIC ${from} zelto_fp_policy)
endfunction()
