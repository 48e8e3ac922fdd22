# CONFIGQX.EXE (the dos preset, cmake/toolchains/dos-real-mode.cmake): the
# shared core, the DOS back ends and our own small run time, no C library.
enable_language(ASM_NASM)

# The DOS back ends over the machine seam; the host tests build these too.
set(CONFIGQX_DOS_SOURCES
    src/dos/arena.cpp
    src/dos/dos_console.cpp
    src/dos/dos_errors.cpp
    src/dos/dos_session.cpp
    src/dos/dos_speaker.cpp
    src/dos/dos_sys_calls.cpp
)
target_sources(configqx_core PRIVATE
    ${CONFIGQX_DOS_SOURCES}
    src/dos/dos_main.cpp
    src/dos/dos_platform.cpp
    src/dos/memory_functions.cpp
    src/dos/real_machine.cpp
    src/dos/run_time.cpp
    src/dos/start.asm
)
target_compile_definitions(configqx_core PUBLIC CONFIGQX_READ_CHUNK=512 CONFIGQX_DOS_FILE_SYSTEM=1)
# The memory functions must not be compiled into calls of themselves, nor
# be optimised at the link with their callers.
set_source_files_properties(src/dos/memory_functions.cpp PROPERTIES COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns;-fno-lto")

add_executable(configqx src/main.cpp)
target_link_libraries(configqx PRIVATE configqx_core)
set_target_properties(configqx PROPERTIES
    OUTPUT_NAME CONFIGQX.ELF SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/dos/configqx.ld)
add_custom_command(TARGET configqx POST_BUILD
    COMMAND objcopy -O binary $<TARGET_FILE:configqx> ${CMAKE_BINARY_DIR}/CONFIGQX.EXE
    BYPRODUCTS ${CMAKE_BINARY_DIR}/CONFIGQX.EXE
    COMMENT "CONFIGQX.EXE")

# The DOS ZIP: the program, README.TXT and LICENSE.TXT (8.3 names, code
# page 437, CR LF) at the top of the archive, as DOS users expect one.
set(dos_zip ${CMAKE_BINARY_DIR}/configqx-${PROJECT_VERSION}-dos.zip)
set(zip_files ${CMAKE_BINARY_DIR}/zip)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${dos_zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_files}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/CONFIGQX.EXE ${zip_files}/CONFIGQX.EXE
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/dos-text
            ${PROJECT_SOURCE_DIR}/README.md ${zip_files}/README.TXT
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/dos-text
            ${PROJECT_SOURCE_DIR}/LICENSE ${zip_files}/LICENSE.TXT
    COMMAND ${CMAKE_COMMAND} -E rm -f ${dos_zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${zip_files}
            ${CMAKE_COMMAND} -E tar cf ${dos_zip} --format=zip CONFIGQX.EXE README.TXT LICENSE.TXT
    DEPENDS configqx ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/scripts/dos-text
    COMMENT "configqx-${PROJECT_VERSION}-dos.zip")
add_custom_target(dos_zip ALL DEPENDS ${dos_zip})
