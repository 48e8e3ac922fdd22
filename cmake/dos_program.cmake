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

# The texts for DOS users: README.TXT written for them, and the licence, in
# code page 437 with CR LF line ends.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(zip_files ${CMAKE_BINARY_DIR}/zip)
configure_file(doc/dos/README.TXT.in ${CMAKE_BINARY_DIR}/texts/README.TXT @ONLY)
set(dos_texts)
foreach(pair ${CMAKE_BINARY_DIR}/texts/README.TXT:README.TXT ${PROJECT_SOURCE_DIR}/LICENSE:LICENSE.TXT)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 shipped)
    add_custom_command(OUTPUT ${zip_files}/${shipped}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_files}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/dos-text ${source}
                ${zip_files}/${shipped}
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/scripts/dos-text)
    list(APPEND dos_texts ${zip_files}/${shipped})
endforeach()

# The DOS ZIP: the program, README.TXT and LICENSE.TXT (8.3 names) at the
# top of the archive, as DOS users expect one.
set(dos_zip ${CMAKE_BINARY_DIR}/configqx-${PROJECT_VERSION}-dos.zip)
add_custom_command(OUTPUT ${dos_zip}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/CONFIGQX.EXE ${zip_files}/CONFIGQX.EXE
    COMMAND ${CMAKE_COMMAND} -E rm -f ${dos_zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${zip_files}
            ${CMAKE_COMMAND} -E tar cf ${dos_zip} --format=zip CONFIGQX.EXE README.TXT LICENSE.TXT
    DEPENDS configqx ${dos_texts}
    COMMENT "configqx-${PROJECT_VERSION}-dos.zip")
add_custom_target(dos_zip ALL DEPENDS ${dos_zip})

# The FreeDOS package beside it, CONFIGQX.ZIP, in the layout FreeDOS's
# package tools install: its metadata (an LSM file), the program, the
# texts and the sources.
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" CONFIGQX_AUTHORS "${CONFIGQX_COPYRIGHT}")
configure_file(packaging/CONFIGQX.LSM.in ${CMAKE_BINARY_DIR}/texts/CONFIGQX.LSM @ONLY)
set(freedos_package ${CMAKE_BINARY_DIR}/CONFIGQX.ZIP)
add_custom_command(OUTPUT ${freedos_package}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/freedos-package
            ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/CONFIGQX.EXE ${dos_texts}
            ${CMAKE_BINARY_DIR}/texts/CONFIGQX.LSM ${CONFIGQX_RELEASE_DATE} ${freedos_package}
    DEPENDS configqx ${dos_texts} ${CMAKE_BINARY_DIR}/texts/CONFIGQX.LSM
            ${PROJECT_SOURCE_DIR}/scripts/freedos-package
    COMMENT "CONFIGQX.ZIP, the FreeDOS package")
add_custom_target(freedos_package ALL DEPENDS ${freedos_package})
