# Where JUCE comes from: a source tree named by the user (e.g. a JUCE 8 checkout), or the
# juce-modules-source package that Debian installs.
set(ZELTO_JUCE_DIR "" CACHE PATH "A JUCE source tree to build against instead of the installed JUCE package")

if(ZELTO_JUCE_DIR)
    add_subdirectory("${ZELTO_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    # JUCE's project() sets its version in JUCE's own directory only.
    get_directory_property(JUCE_VERSION DIRECTORY "${ZELTO_JUCE_DIR}" DEFINITION JUCE_VERSION)
elseif(CMAKE_CROSSCOMPILING)
    # juceaide runs during the build, and the modules are sources: the JUCE package to use is the
    # build machine's own (juce-modules-source of its architecture), whatever the target's.
    find_program(DPKG_ARCHITECTURE_PROGRAM dpkg-architecture REQUIRED)
    execute_process(COMMAND "${DPKG_ARCHITECTURE_PROGRAM}" -qDEB_BUILD_MULTIARCH
        OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    find_package(JUCE CONFIG REQUIRED PATHS "/usr/lib/${build_multiarch}/cmake" NO_DEFAULT_PATH)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()

message(STATUS "Zelto builds against JUCE ${JUCE_VERSION}")

# Debian's JUCE leaves out the bundled codec sources and expects the system libraries, and a
# Debian package may not carry copies of its own (lintian: embedded-library), so on Linux every
# JUCE tree uses the system's codecs. Elsewhere a full JUCE tree builds the copies it carries.
set(ZELTO_USE_SYSTEM_CODECS OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR (NOT ZELTO_JUCE_DIR AND JUCE_MODULES_DIR MATCHES "^/usr/"))
    set(ZELTO_USE_SYSTEM_CODECS ON)
endif()

# Settings shared by every target that compiles JUCE: nothing the plug-in does not use.
add_library(zelto_juce_options INTERFACE)
target_compile_definitions(zelto_juce_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_OGGVORBIS=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# JUCE 8 has no splash screen and warns about the setting.
if(JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions(zelto_juce_options INTERFACE JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()

if(ZELTO_USE_SYSTEM_CODECS)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZELTO_SYSTEM_CODECS REQUIRED IMPORTED_TARGET flac libpng libjpeg zlib)
    target_compile_definitions(zelto_juce_options INTERFACE
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0)
    target_link_libraries(zelto_juce_options INTERFACE PkgConfig::ZELTO_SYSTEM_CODECS)
endif()
