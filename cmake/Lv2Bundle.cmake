# The LV2 bundle, Zelto.lv2, next to JUCE's VST3 and Standalone in Zelto_artefacts/<config>/LV2:
#   libZelto.so     the stereo and the mono plug-in (source/lv2/Lv2Entry.cpp), with JUCE's core and
#                   audio modules only: a host that never opens the editor maps no GUI code, X11,
#                   freetype or fontconfig
#   libZelto_ui.so  the editor as their UI (source/lv2/Lv2UiEntry.cpp), with the plug-in's shared
#                   code and all of JUCE
#   *.ttl           the description, written after each link by zelto-lv2-ttl from the same port
#                   table and preset table that the library is built from

# JUCE's modules that the plug-ins use, compiled once more without the GUI modules.
add_library(zelto_lv2_juce STATIC)
target_link_libraries(zelto_lv2_juce
    PRIVATE
        juce::juce_audio_basics
        juce::juce_data_structures
        juce::juce_recommended_config_flags
    PUBLIC
        zelto_juce_options)
set_target_properties(zelto_lv2_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# Consumers get the modules' headers and settings, not their sources.
target_include_directories(zelto_lv2_juce INTERFACE $<TARGET_PROPERTY:zelto_lv2_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(zelto_lv2_juce INTERFACE $<TARGET_PROPERTY:zelto_lv2_juce,COMPILE_DEFINITIONS>)

# The plug-ins' code against it: the LV2 instance and what it shares with the other formats.
add_library(zelto_lv2_dsp STATIC
    ${ZELTO_LV2_DSP_SOURCES}
    source/Presets.cpp
    source/engine/EqEngine.cpp
    source/state/StateTree.cpp
    source/state/StateBlockCheck.cpp)
target_include_directories(zelto_lv2_dsp PUBLIC ${PROJECT_SOURCE_DIR}/source)
target_link_libraries(zelto_lv2_dsp PUBLIC zelto_lv2_juce zelto_lv2_identity zelto_dsp)
set_target_properties(zelto_lv2_dsp PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Hosts see the descriptor function and nothing of JUCE; a symbol left undefined fails the link
# rather than the host's dlopen; a library the code does not use (the image codecs that JUCE's
# settings name for its graphics) is not recorded as needed.
function(zelto_lv2_binary target outputName)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${outputName}
        LIBRARY_OUTPUT_DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Zelto,ARCHIVE_OUTPUT_DIRECTORY>>/LV2/Zelto.lv2"
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined -Wl,--as-needed)
endfunction()

add_library(Zelto_LV2 MODULE source/lv2/Lv2Entry.cpp)
zelto_warn_sources(source/lv2/Lv2Entry.cpp)
target_link_libraries(Zelto_LV2 PRIVATE zelto_lv2_dsp)
zelto_lv2_binary(Zelto_LV2 Zelto)

# The UI: the LV2 UI code with the plug-in's JUCE settings (cmake/Lv2Code.cmake), linked with the
# plug-in's shared code, whose JUCE modules are compiled once for the VST3, the app and the UI.
zelto_add_lv2_code(zelto_lv2_ui_code Zelto ${ZELTO_LV2_UI_SOURCES} source/lv2/SpectrumMessages.cpp)
add_library(Zelto_LV2_UI MODULE source/lv2/Lv2UiEntry.cpp)
zelto_warn_sources(source/lv2/Lv2UiEntry.cpp)
target_link_libraries(Zelto_LV2_UI PRIVATE zelto_lv2_ui_code Zelto)
zelto_juce_includes_without_lv2(uiIncludes Zelto)
target_include_directories(Zelto_LV2_UI PRIVATE ${uiIncludes})
target_compile_definitions(Zelto_LV2_UI PRIVATE $<TARGET_PROPERTY:Zelto,COMPILE_DEFINITIONS>)
zelto_lv2_binary(Zelto_LV2_UI Zelto_ui)

add_executable(zelto_lv2_ttl tools/lv2ttl/Main.cpp)
zelto_warn_sources(tools/lv2ttl/Main.cpp)
target_link_libraries(zelto_lv2_ttl PRIVATE zelto_lv2_dsp)

# A cross build runs the generator under CMAKE_CROSSCOMPILING_EMULATOR, which CMake puts in front.
add_custom_command(TARGET Zelto_LV2 POST_BUILD
    COMMAND zelto_lv2_ttl "$<TARGET_FILE_DIR:Zelto_LV2>" "$<TARGET_FILE_NAME:Zelto_LV2>"
            "$<TARGET_FILE_NAME:Zelto_LV2_UI>" "${PROJECT_VERSION}"
    VERBATIM)
# Building Zelto_LV2 builds the whole bundle.
add_dependencies(Zelto_LV2 zelto_lv2_ttl Zelto_LV2_UI)
