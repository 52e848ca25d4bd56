# Removes every file that `cmake --install` listed in its manifest (-DMANIFEST=...), then the
# folders that are Zelto's alone once they are empty: the plug-in bundles and share/doc/zelto.
# Shared folders such as bin or share/man/man1 stay.
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (make install writes it)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(own_folders "")
foreach(file IN LISTS installed)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
    endif()
    if(file MATCHES "^(.*/(Zelto\\.vst3|Zelto\\.lv2|doc/zelto))/")
        list(APPEND own_folders "${CMAKE_MATCH_1}")
    endif()
endforeach()

list(REMOVE_DUPLICATES own_folders)
foreach(folder IN LISTS own_folders)
    file(GLOB_RECURSE left LIST_DIRECTORIES false "${folder}/*")
    if(left)
        message(WARNING "Keeping ${folder}: it holds files that were not installed from this build")
    elseif(IS_DIRECTORY "${folder}")
        message(STATUS "Removing ${folder}")
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()
