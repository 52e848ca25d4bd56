# Where Zelto goes when it is installed. `make install` (under PREFIX, /usr/local by default)
# and the Debian package (under /usr) both follow these rules:
#   lib/vst3/Zelto.vst3, lib/lv2/Zelto.lv2   the folders that VST3 and LV2 hosts search on Linux
#   bin/zelto, bin/zelto-render             the Standalone app and the command-line renderer
#   share/applications, share/icons         the desktop menu entry and its icon
#   share/man/man1                          zelto(1) and zelto-render(1)
#   share/doc/zelto                         copyright and changelog
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake)

set(ZELTO_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(ZELTO_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/zelto")
set(ZELTO_MAN1_DIR "${CMAKE_INSTALL_MANDIR}/man1")
set(ZELTO_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/installed")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The plug-in bundles, whole. Hosts load their libraries with dlopen, which needs no execute bit.
set(bundlePermissions FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
get_target_property(vst3Bundle Zelto_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${vst3Bundle}" DESTINATION lib/vst3 ${bundlePermissions})
install(DIRECTORY "$<TARGET_FILE_DIR:Zelto_LV2>" DESTINATION lib/lv2 ${bundlePermissions})

install(PROGRAMS "$<TARGET_FILE:Zelto_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME zelto)
install(TARGETS zelto-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES "${ZELTO_PACKAGING_DIR}/zelto.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${ZELTO_PACKAGING_DIR}/zelto.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The copyright file names the licence that the JUCE of this build imposes on the whole: the GPL v3
# with JUCE 7, the AGPL v3 with JUCE 8. The GPL's text is in every Debian system's common licences;
# the AGPL's is not, so its paragraph comes whole from Debian's own JUCE 8 package.
if(JUCE_VERSION VERSION_LESS 8)
    set(ZELTO_JUCE_LICENSE GPL-3)
    set(ZELTO_JUCE_LICENSE_NAME "GPL v3")
    set(ZELTO_JUCE_COPYRIGHT_YEARS 2022)
    set(ZELTO_JUCE_LICENSE_PARAGRAPH "")
else()
    set(ZELTO_JUCE_LICENSE AGPL-3)
    set(ZELTO_JUCE_LICENSE_NAME "AGPL v3")
    set(ZELTO_JUCE_COPYRIGHT_YEARS 2015-2025)
    set(juce_copyright /usr/share/doc/juce-modules-source/copyright)
    set(ZELTO_JUCE_LICENSE_PARAGRAPH "")
    if(EXISTS "${juce_copyright}")
        file(READ "${juce_copyright}" juce_notices)
        # the stand-alone paragraph, after a blank line, not a Files paragraph's License field
        string(FIND "${juce_notices}" "\n\nLicense: AGPL-3\n" start)
        if(start GREATER -1)
            math(EXPR start "${start} + 1")
            string(SUBSTRING "${juce_notices}" ${start} -1 paragraph)
            string(FIND "${paragraph}" "\n\n" end)
            string(SUBSTRING "${paragraph}" 0 ${end} paragraph)
            set(ZELTO_JUCE_LICENSE_PARAGRAPH "${paragraph}\n")
        endif()
    endif()
    if(NOT ZELTO_JUCE_LICENSE_PARAGRAPH)
        message(STATUS "No text of the AGPL v3 found (juce-modules-source 8): the copyright file names it by its address")
        set(ZELTO_JUCE_LICENSE_PARAGRAPH "
License: AGPL-3
 This program is free software: you can redistribute it and/or modify
 it under the terms of the GNU Affero General Public License version 3,
 as published by the Free Software Foundation. Its complete text is at
 <https://www.gnu.org/licenses/agpl-3.0.txt>.
")
    endif()
endif()
configure_file("${ZELTO_PACKAGING_DIR}/copyright.in" "${ZELTO_GENERATED_DIR}/copyright" @ONLY)
install(FILES "${ZELTO_GENERATED_DIR}/copyright" DESTINATION ${ZELTO_DOC_DIR})

# Man pages and the changelog are installed gzip-compressed (-n: no name or time stamp inside).
# zelto-render's page is made from its own --help by help2man, so it cannot fall behind the options.
find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(HELP2MAN_PROGRAM help2man)

# The changelog's newest entry names the version of the package it is in (1.0.0~deb13).
file(READ "${ZELTO_PACKAGING_DIR}/changelog" changelog)
string(REGEX REPLACE "^zelto \\([^)]*\\)" "zelto (${ZELTO_DEB_VERSION})" changelog "${changelog}")
file(WRITE "${ZELTO_GENERATED_DIR}/changelog.in" "${changelog}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZELTO_PACKAGING_DIR}/changelog")

set(compressed "${ZELTO_GENERATED_DIR}/zelto.1.gz" "${ZELTO_GENERATED_DIR}/changelog.gz")
add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy "${ZELTO_PACKAGING_DIR}/zelto.1" "${ZELTO_GENERATED_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "${ZELTO_GENERATED_DIR}/changelog.in" "${ZELTO_GENERATED_DIR}/changelog"
    COMMAND "${GZIP_PROGRAM}" -9nf "${ZELTO_GENERATED_DIR}/zelto.1" "${ZELTO_GENERATED_DIR}/changelog"
    DEPENDS "${ZELTO_PACKAGING_DIR}/zelto.1" "${ZELTO_GENERATED_DIR}/changelog.in"
    VERBATIM)
install(FILES "${ZELTO_GENERATED_DIR}/zelto.1.gz" DESTINATION ${ZELTO_MAN1_DIR})
install(FILES "${ZELTO_GENERATED_DIR}/changelog.gz" DESTINATION ${ZELTO_DOC_DIR})

# help2man runs the program for its --help. A cross build's program runs under the emulator,
# through a script of the program's own name, which help2man takes for the page's name.
set(render_program "$<TARGET_FILE:zelto-render>")
if(HELP2MAN_PROGRAM AND CMAKE_CROSSCOMPILING)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
        set(render_program "${ZELTO_GENERATED_DIR}/emulated/zelto-render")
        file(GENERATE OUTPUT "${render_program}"
            CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:zelto-render>\" \"$@\"\n"
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                             WORLD_EXECUTE)
    else()
        message(WARNING "A cross build without an emulator (CMAKE_CROSSCOMPILING_EMULATOR) cannot run "
                        "zelto-render for its man page")
        set(HELP2MAN_PROGRAM "")
    endif()
endif()

if(HELP2MAN_PROGRAM)
    set(render_page "${ZELTO_GENERATED_DIR}/zelto-render.1")
    add_custom_command(OUTPUT "${render_page}.gz"
        COMMAND "${HELP2MAN_PROGRAM}" --no-info --section=1 --version-string=${PROJECT_VERSION}
                "--name=run the Zelto equalizer over audio files"
                "--include=${ZELTO_PACKAGING_DIR}/zelto-render.h2m"
                "--output=${render_page}" "${render_program}"
        COMMAND "${GZIP_PROGRAM}" -9nf "${render_page}"
        DEPENDS zelto-render "${ZELTO_PACKAGING_DIR}/zelto-render.h2m"
        VERBATIM)
    list(APPEND compressed "${render_page}.gz")
    install(FILES "${render_page}.gz" DESTINATION ${ZELTO_MAN1_DIR})
else()
    message(WARNING "help2man not found: zelto-render is installed without its man page "
                    "(scripts/install-deps.sh installs help2man)")
endif()
add_custom_target(zelto_installed_pages ALL DEPENDS ${compressed})

# `make uninstall`: removes what the last `cmake --install` of this build put in place.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} "-DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
            -P "${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake"
    VERBATIM)
