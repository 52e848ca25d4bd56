# The Debian package's version: the project's version and, in Debian's own style, the release it
# was built on (1.0.0~deb12, 1.0.0~deb13). A package depends on the library names of the release
# it was built on, so packages of two releases must never share a version or a file name.
set(ZELTO_DEB_VERSION "${PROJECT_VERSION}")
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
    foreach(line IN LISTS os_release)
        if(line MATCHES "^([A-Z_]+)=\"?([^\"]*)\"?$")
            set(os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    if(os_ID STREQUAL "debian" AND os_VERSION_ID MATCHES "^[0-9]+$")
        set(ZELTO_DEB_VERSION "${PROJECT_VERSION}~deb${os_VERSION_ID}")
    elseif(os_ID STREQUAL "debian" AND os_VERSION_CODENAME)
        # testing and unstable have a code name but no number
        set(ZELTO_DEB_VERSION "${PROJECT_VERSION}~${os_VERSION_CODENAME}")
    elseif(os_ID AND os_VERSION_ID)
        string(REGEX REPLACE "[^a-z0-9.]" "" release "${os_ID}${os_VERSION_ID}")
        set(ZELTO_DEB_VERSION "${PROJECT_VERSION}~${release}")
    endif()
endif()
