# The LV2 bundle, Zelto.lv2, next to JUCE's VST3 and Standalone in Zelto_artefacts/<config>/LV2:
#   libZelto.so   the stereo and the mono plug-in (source/lv2/Lv2Entry.cpp) and the editor as
#                 their UI (source/lv2/Lv2UiEntry.cpp), linked with the plug-in's shared code
#   *.ttl         the description, written after each link by zelto-lv2-ttl from the same port
#                 table and preset table that the library is built from
# The LV2 code with the plug-in's JUCE settings (cmake/Lv2Code.cmake). JUCE's modules are compiled
# into the shared code once; these targets take its headers and settings and link it, rather than
# compiling the modules again.
zelto_add_lv2_code(zelto_lv2_plugin Zelto)

function(zelto_use_shared_code target)
    target_link_libraries(${target} PRIVATE zelto_lv2_plugin Zelto)
    zelto_juce_includes_without_lv2(includes Zelto)
    target_include_directories(${target} PRIVATE ${includes})
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Zelto,COMPILE_DEFINITIONS>)
endfunction()

add_library(Zelto_LV2 MODULE source/lv2/Lv2Entry.cpp source/lv2/Lv2UiEntry.cpp)
zelto_warn_sources(source/lv2/Lv2Entry.cpp source/lv2/Lv2UiEntry.cpp)
zelto_use_shared_code(Zelto_LV2)
set_target_properties(Zelto_LV2 PROPERTIES
    OUTPUT_NAME Zelto
    LIBRARY_OUTPUT_DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Zelto,ARCHIVE_OUTPUT_DIRECTORY>>/LV2/Zelto.lv2"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
# Hosts see the two descriptor functions and nothing of JUCE; a symbol left undefined fails the
# link rather than the host's dlopen.
target_link_options(Zelto_LV2 PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)

add_executable(zelto_lv2_ttl tools/lv2ttl/Main.cpp)
zelto_warn_sources(tools/lv2ttl/Main.cpp)
zelto_use_shared_code(zelto_lv2_ttl)

# A cross build runs the generator under CMAKE_CROSSCOMPILING_EMULATOR, which CMake puts in front.
add_custom_command(TARGET Zelto_LV2 POST_BUILD
    COMMAND zelto_lv2_ttl "$<TARGET_FILE_DIR:Zelto_LV2>" "$<TARGET_FILE_NAME:Zelto_LV2>" "${PROJECT_VERSION}"
    VERBATIM)
add_dependencies(Zelto_LV2 zelto_lv2_ttl)
