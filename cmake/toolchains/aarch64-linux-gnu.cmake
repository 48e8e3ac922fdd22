# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# programs built run here under qemu-user (qemu-user-static).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Linked statically, so that the emulator needs no -L prefix: it would turn
# every absolute name that also exists under the prefix ("/" itself among
# them) into the one under the prefix, and the tests walk from "/".
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(CONFIGQX_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(CONFIGQX_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CONFIGQX_QEMU_AARCH64})
endif()
