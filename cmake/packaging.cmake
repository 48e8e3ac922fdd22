# Install layout (GNUInstallDirs) and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(CONFIGQX_MAINTAINER "configqx maintainers <configqx@localhost>")
set(package_files ${CMAKE_BINARY_DIR}/package-files)

# Manual page and changelog go in compressed, without a time stamp.
configure_file(packaging/changelog.in ${package_files}/changelog @ONLY)
set(compressed)
foreach(source ${PROJECT_SOURCE_DIR}/doc/configqx.1 ${package_files}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${package_files}/${name}.gz
                       COMMAND gzip -9n -c ${source} > ${package_files}/${name}.gz
                       DEPENDS ${source})
    list(APPEND compressed ${package_files}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

# The copyright file in Debian's machine-readable form, with the terms of LICENSE.
file(READ LICENSE license)
string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" terms "${license}")
string(REGEX REPLACE "\n$" "" terms "${terms}")
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
set(CONFIGQX_LICENSE_TERMS " ${terms}")
configure_file(packaging/copyright.in ${package_files}/copyright @ONLY)

# What every install holds (component program), the licence of a plain
# install (licence), and what belongs to the Debian package alone (debian):
# there the copyright file stands for LICENSE, beside lintian's override.
# cmake --install into any prefix leaves the package's files out.
install(TARGETS configqx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${package_files}/configqx.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
install(FILES README.md ${package_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
install(FILES ${package_files}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME configqx COMPONENT debian EXCLUDE_FROM_ALL)

# CONFIGQX.EXE, the DOS program, for copying into an emulator's drive: built
# by the dos preset's toolchain inside this build where the compiler can
# make 16-bit code (g++-12-multilib and nasm), and installed beside the
# program's other data.
set(dos_default OFF)
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    find_program(CONFIGQX_NASM nasm)
    find_program(CONFIGQX_GXX12 g++-12)
    if(CONFIGQX_NASM AND CONFIGQX_GXX12)
        execute_process(COMMAND ${CONFIGQX_GXX12} -m16 -ffreestanding -std=c++20 -fsyntax-only
                                -x c++ -include string -include optional /dev/null
                        RESULT_VARIABLE sixteen_bit OUTPUT_QUIET ERROR_QUIET)
        if(sixteen_bit EQUAL 0)
            set(dos_default ON)
        endif()
    endif()
endif()
option(CONFIGQX_DOS_PROGRAM "Build CONFIGQX.EXE too and install it in share/configqx" ${dos_default})
if(CONFIGQX_DOS_PROGRAM)
    include(ExternalProject)
    ExternalProject_Add(dos_program
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/dos
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/dos-real-mode.cmake
                   -DCMAKE_BUILD_TYPE=MinSizeRel -DCONFIGQX_TESTS=OFF
                   -DCONFIGQX_WERROR=${CONFIGQX_WERROR}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/dos/CONFIGQX.EXE)
    install(FILES ${CMAKE_BINARY_DIR}/dos/CONFIGQX.EXE
            DESTINATION ${CMAKE_INSTALL_DATADIR}/configqx COMPONENT program)
endif()

set(CPACK_GENERATOR DEB)
# One package of the program and the package's own files.
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME configqx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CONFIGQX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
    "configqx prepares the one-line batch files that start the DOS application\n"
    "QX-TERRAnov (QX-TERR.EXE) with a chosen set of switches. Run in a terminal\n"
    "on the directory that holds the DOS files, it shows the options on one\n"
    "screen, reads back an existing launcher file and writes it safely.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
