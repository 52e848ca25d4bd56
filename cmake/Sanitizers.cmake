# Sanitizer builds for the whole tree, JUCE included:
#   -DZELTO_SANITIZER=address   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DZELTO_SANITIZER=thread    ThreadSanitizer
# and, with clang, -DZELTO_FUZZ=ON adds libFuzzer coverage and the fuzz targets.
set(ZELTO_SANITIZER "" CACHE STRING "Sanitizer to build with: address or thread (empty for none)")
set_property(CACHE ZELTO_SANITIZER PROPERTY STRINGS "" address thread)
option(ZELTO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(ZELTO_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Ninja runs every compile in the top build folder, so there the list is named relative to
        # it: the flag is then the same in every clone, and ccache finds what another clone compiled.
        set(ignorelist "${CMAKE_CURRENT_LIST_DIR}/ubsan-ignore.txt")
        if(CMAKE_GENERATOR MATCHES "Ninja")
            file(RELATIVE_PATH ignorelist "${CMAKE_BINARY_DIR}" "${ignorelist}")
        endif()
        add_compile_options("-fsanitize-ignorelist=${ignorelist}")
    endif()
    add_link_options(-fsanitize=address,undefined)
elseif(ZELTO_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ZELTO_SANITIZER STREQUAL "")
    message(FATAL_ERROR "ZELTO_SANITIZER must be address, thread or empty, not '${ZELTO_SANITIZER}'")
endif()

if(ZELTO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZELTO_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
