# zelto_runtime: the plug-in's code and JUCE compiled once, for the tests and the tools.
# It can also host VST3 and LV2 plug-ins, which the host-level tests use to load the built bundles.
add_library(zelto_runtime STATIC)
target_link_libraries(zelto_runtime
    PRIVATE
        zelto_plugin_code
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_recommended_config_flags
    PUBLIC
        zelto_dsp
        zelto_juce_options)
target_compile_definitions(zelto_runtime PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1)

# JUCE modules are compiled into this library only; consumers get their headers and settings,
# with Debian's LV2 headers rather than JUCE's copy (cmake/Lv2Code.cmake).
target_include_directories(zelto_runtime INTERFACE
    "$<FILTER:$<TARGET_PROPERTY:zelto_runtime,INCLUDE_DIRECTORIES>,EXCLUDE,/LV2_SDK>")
target_compile_definitions(zelto_runtime INTERFACE
    $<TARGET_PROPERTY:zelto_runtime,COMPILE_DEFINITIONS>)
