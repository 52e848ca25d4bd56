# The plug-in as hosts see it. Audio Unit settings are used on macOS and ignored elsewhere.
# JUCE wraps the processor for the AU, VST3 and Standalone; the LV2 has an entry point of its own
# (cmake/Lv2Bundle.cmake).

juce_add_plugin(Zelto
    PRODUCT_NAME "Zelto"
    PLUGIN_NAME "KIV ZELTO"
    DESCRIPTION "Five-stage parametric equalizer"
    COMPANY_NAME "KIV"
    COMPANY_WEBSITE "https://kiv.audio"
    BUNDLE_ID "audio.kiv.zelto"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Kivv
    PLUGIN_CODE Zlto
    FORMATS AU VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    AU_EXPORT_PREFIX KIV_ZELTO
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_SANDBOX_SAFE TRUE
    VST3_CATEGORIES Fx EQ
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_link_libraries(Zelto
    PRIVATE
        zelto_plugin_code
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_compile_definitions(Zelto PUBLIC
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=0
    JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS=1
    JUCE_AU_WRAPPERS_SAVE_PROGRAM_STATES=0
    # The plug-in reads no audio files.
    JUCE_USE_FLAC=0)

include(${CMAKE_CURRENT_LIST_DIR}/JuceVst3Mend.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/Lv2Bundle.cmake)

# The Standalone app: JUCE's window under an app class of our own, which picks the first audio
# device (source/standalone/StandaloneApp.cpp).
set(ZELTO_STANDALONE_APP
    "${PROJECT_SOURCE_DIR}/source/standalone/StandaloneApp.cpp"
    "${PROJECT_SOURCE_DIR}/source/standalone/FirstStartDevice.cpp")
target_sources(Zelto_Standalone PRIVATE ${ZELTO_STANDALONE_APP})
zelto_warn_sources(${ZELTO_STANDALONE_APP})
target_compile_definitions(Zelto_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Zelto_Standalone PRIVATE zelto_fp_policy)

# JUCE's JACK devices, for the app in a JACK or PipeWire graph. JUCE opens libjack at run time, so
# the app still starts where none is installed. Only the module source that reads the switch
# gets it: every other JUCE object stays as the compiler cache holds it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    get_target_property(ZELTO_AUDIO_DEVICE_SOURCES juce::juce_audio_devices INTERFACE_JUCE_MODULE_SOURCES)
    set_property(SOURCE ${ZELTO_AUDIO_DEVICE_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS
        JUCE_JACK=1
        # The app's ports in the graph: Zelto:in_1, Zelto:out_1, ...
        "JUCE_JACK_CLIENT_NAME=\"Zelto\"")
endif()

# The Standalone app's first step on Linux: --help and --version, and a clear word where there is
# no display to open a window on.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(ZELTO_STANDALONE_STARTUP "${PROJECT_SOURCE_DIR}/source/standalone/StandaloneStartup.cpp")
    target_sources(Zelto_Standalone PRIVATE "${ZELTO_STANDALONE_STARTUP}")
    zelto_warn_sources("${ZELTO_STANDALONE_STARTUP}")
    set_source_files_properties("${ZELTO_STANDALONE_STARTUP}" PROPERTIES
        COMPILE_DEFINITIONS "ZELTO_VERSION=\"${PROJECT_VERSION}\"")
    target_link_libraries(Zelto_Standalone PRIVATE ${CMAKE_DL_LIBS})
endif()
