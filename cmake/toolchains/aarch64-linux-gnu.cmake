# Linux on arm64 from an x86-64 Debian machine: Debian's cross compiler (g++-aarch64-linux-gnu),
# and qemu-user to run what it builds, the tests included (ctest runs them through
# CMAKE_CROSSCOMPILING_EMULATOR). The target's libraries are those of libc6-arm64-cross, under
# /usr/aarch64-linux-gnu. Used by make test-arm64:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DZELTO_DSP_ONLY=ON ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(ZELTO_AARCH64_ROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${ZELTO_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ZELTO_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(ZELTO_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTO_QEMU_AARCH64} -L ${ZELTO_AARCH64_ROOT})
endif()
