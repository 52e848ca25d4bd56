# The Debian package: CPack's DEB generator packs what the install rules (cmake/Install.cmake)
# put under /usr. `make package` runs it on a clean release build; the test suite runs it on its
# own build (tests/package).
find_program(DPKG_PROGRAM dpkg)
if(NOT DPKG_PROGRAM)
    message(STATUS "dpkg not found: no Debian package")
    return()
endif()

# The architecture that dpkg gives this build's binaries, e.g. amd64 or arm64: this machine's, or
# for a cross build the one of the compiler's target (its multiarch triplet, aarch64-linux-gnu).
if(CMAKE_CROSSCOMPILING)
    find_program(DPKG_ARCHITECTURE_PROGRAM dpkg-architecture REQUIRED)
    execute_process(COMMAND "${DPKG_ARCHITECTURE_PROGRAM}" -t "${CMAKE_LIBRARY_ARCHITECTURE}" -qDEB_HOST_ARCH
        OUTPUT_VARIABLE ZELTO_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        COMMAND_ERROR_IS_FATAL ANY)
    # dpkg-shlibdeps reads the target architecture's libraries and runs its objdump when it
    # is told the architecture; CPack runs it with its own environment.
    set(ZELTO_CPACK_ENVIRONMENT "${CMAKE_CURRENT_BINARY_DIR}/CPackEnvironment.cmake")
    file(WRITE "${ZELTO_CPACK_ENVIRONMENT}" "set(ENV{DEB_HOST_ARCH} \"${ZELTO_DEB_ARCHITECTURE}\")\n")
    set(CPACK_PROJECT_CONFIG_FILE "${ZELTO_CPACK_ENVIRONMENT}")
else()
    execute_process(COMMAND "${DPKG_PROGRAM}" --print-architecture
        OUTPUT_VARIABLE ZELTO_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ZELTO_DEB_FILE "zelto_${ZELTO_DEB_VERSION}_${ZELTO_DEB_ARCHITECTURE}.deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelto)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR KIV)
set(CPACK_PACKAGE_CONTACT "KIV <zelto@kiv.audio>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five-stage parametric equalizer (LV2, VST3 and standalone)")
set(CPACK_PACKAGE_DESCRIPTION
    "Zelto runs a high-pass filter, a low shelf, a mid bell, a high shelf and a
low-pass filter, in that order, on a mono or stereo stream, with a bypass
that crossfades over 10 ms and five factory presets. Its editor shows the
live spectrum of the output under the equalizer's response curve.

This package holds the LV2 and VST3 plug-ins, the standalone program zelto
and zelto-render, which runs the equalizer over audio files from the
command line.")

set(CPACK_DEBIAN_PACKAGE_VERSION "${ZELTO_DEB_VERSION}")
set(CPACK_DEBIAN_FILE_NAME "${ZELTO_DEB_FILE}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${ZELTO_DEB_ARCHITECTURE}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kiv.audio")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Libraries the binaries link: computed by dpkg-shlibdeps. Then what they need but do not link:
# JUCE opens libX11 and libXext with dlopen for every window, and draws text with the system's
# fonts, found through fontconfig's folder list: without a sans and a monospaced face (DejaVu
# Sans and DejaVu Sans Mono, or Liberation Sans and Liberation Mono) the editor's labels are
# empty boxes. Cursors, screen layout and JACK are also opened at run time but have fallbacks.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, fontconfig-config, fonts-dejavu-core | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxrandr2, libxinerama1, libjack-jackd2-0 | libjack0")

# Strip the staged binaries as Debian's packaging tools do, after the install and before packing.
set(CPACK_ZELTO_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/StripStaged.cmake")

include(CPack)
