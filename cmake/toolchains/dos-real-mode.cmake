# CONFIGQX.EXE for DOS with Debian's GCC: C++ compiled with -m16 for the
# 80386 in real mode, freestanding, linked by ld (through the compiler
# driver, for link-time optimisation) into a tiny-model program under a
# 32-byte MZ header (src/dos/configqx.ld). Needs g++-12-multilib (the
# 32-bit headers) and nasm (the start code).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++-12)
# The archiver and index of the static core with the link-time optimiser's plugin.
find_program(CMAKE_AR gcc-ar-12 REQUIRED)
find_program(CMAKE_RANLIB gcc-ranlib-12 REQUIRED)
set(CMAKE_ASM_NASM_COMPILER nasm)
set(CMAKE_ASM_NASM_OBJECT_FORMAT elf32)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CONFIGQX_DOS ON)

# No floating-point unit is assumed (-mno-80387): a float in the program is
# a link error, not a crash on an 80386 without one. Arguments in registers
# and no stack alignment make the code a tenth smaller; every function of
# the program is compiled here, so the calling convention is ours.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -mno-80387 -mregparm=3 -mrtd -mpreferred-stack-boundary=2 \
-ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pie -fno-stack-protector \
-fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-ident")
# -Oz, the smallest code GCC makes (the program waits for keys most of the
# time), optimised across files at the link: 39 KB instead of 46.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Oz -DNDEBUG -flto")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> -no-pie -Wl,--gc-sections,--fatal-warnings,--no-warn-rwx-segments,--build-id=none -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/../../src/dos/configqx.ld <OBJECTS> <LINK_LIBRARIES> -o <TARGET>")
