# Linux on arm64 from an x86-64 Debian machine, against Debian's own arm64 packages installed next
# to the machine's (multiarch: libasound2-dev:arm64 and the like, under /usr/lib/aarch64-linux-gnu).
# This is how Debian itself cross-builds, and what a JUCE build needs: the plug-in links the
# system's libraries, which libc6-arm64-cross alone (aarch64-linux-gnu.cmake) does not hold.
# Used by make test-arm64-render and make package ARCH=arm64; scripts/install-deps.sh arm64-juce
# installs what it needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian's cross compiler already searches the multiarch folders (/usr/include/aarch64-linux-gnu,
# /usr/lib/aarch64-linux-gnu); CMake's searches follow CMAKE_LIBRARY_ARCHITECTURE. pkg-config,
# left alone, would describe this machine's x86-64 libraries.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs built here run under qemu-user against the arm64 packages' own dynamic loader and
# libraries, as on an arm64 Debian machine (so no -L: the loader is /lib/ld-linux-aarch64.so.1
# from libc6:arm64, and its library cache is this machine's, which lists the arm64 folders).
find_program(ZELTO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(ZELTO_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTO_QEMU_AARCH64})
endif()
