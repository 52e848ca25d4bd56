# Linux on arm64 from an x86-64 Debian machine: Debian's cross compiler (g++-aarch64-linux-gnu),
# and qemu-user to run what it builds, the tests included (ctest runs them through
# CMAKE_CROSSCOMPILING_EMULATOR). The target's libraries come from one of two places, chosen with
# -DZELTO_ARM64_LIBRARIES=...:
#   cross      (the default) libc6-arm64-cross under /usr/aarch64-linux-gnu: enough for the filter
#              bank alone (make test-arm64), and dpkg needs no foreign architecture for it;
#   multiarch  Debian's own arm64 packages next to the machine's (libasound2-dev:arm64 and the
#              like, under /usr/lib/aarch64-linux-gnu), as Debian itself cross-builds: what a JUCE
#              build links (make test-arm64-render, make package ARCH=arm64; installed by
#              scripts/install-deps.sh arm64-juce, which adds the arm64 architecture).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(ZELTO_ARM64_LIBRARIES cross CACHE STRING "Where the arm64 libraries come from: cross or multiarch")
# CMake's compiler checks read this file again in builds of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELTO_ARM64_LIBRARIES)
find_program(ZELTO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)

if(ZELTO_ARM64_LIBRARIES STREQUAL "multiarch")
    # Debian's cross compiler already searches the multiarch folders; CMake's searches follow
    # CMAKE_LIBRARY_ARCHITECTURE. pkg-config, left alone, would describe this machine's libraries.
    set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
    set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
    # Programs run against the arm64 packages' own loader and libraries, as on an arm64 Debian
    # machine: the loader is /lib/ld-linux-aarch64.so.1 from libc6:arm64, and its library cache is
    # this machine's, which lists the arm64 folders.
    if(ZELTO_QEMU_AARCH64)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTO_QEMU_AARCH64})
    endif()
elseif(ZELTO_ARM64_LIBRARIES STREQUAL "cross")
    set(ZELTO_AARCH64_ROOT /usr/aarch64-linux-gnu)
    set(CMAKE_FIND_ROOT_PATH ${ZELTO_AARCH64_ROOT})
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
    if(ZELTO_QEMU_AARCH64)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTO_QEMU_AARCH64} -L ${ZELTO_AARCH64_ROOT})
    endif()
else()
    message(FATAL_ERROR "ZELTO_ARM64_LIBRARIES is cross or multiarch, not '${ZELTO_ARM64_LIBRARIES}'")
endif()
