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
# program's other data. AUTO builds it where those are found, afresh at each
# configure; the Debian package then needs it (see below).
set(dos_tools_found OFF)
set(dos_host OFF)
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    set(dos_host ON)
    find_program(CONFIGQX_NASM nasm)
    find_program(CONFIGQX_GXX12 g++-12)
    if(CONFIGQX_NASM AND CONFIGQX_GXX12)
        execute_process(COMMAND ${CONFIGQX_GXX12} -m16 -ffreestanding -std=c++20 -fsyntax-only
                                -x c++ -include string -include optional /dev/null
                        RESULT_VARIABLE sixteen_bit OUTPUT_QUIET ERROR_QUIET)
        if(sixteen_bit EQUAL 0)
            set(dos_tools_found ON)
        endif()
    endif()
endif()
set(CONFIGQX_DOS_PROGRAM AUTO CACHE STRING
    "Build CONFIGQX.EXE too and install it in share/configqx: AUTO (where the tools are), ON or OFF")
set_property(CACHE CONFIGQX_DOS_PROGRAM PROPERTY STRINGS AUTO ON OFF)
set(dos_tools_hint "g++-12-multilib and nasm (scripts/install-deps dos installs them)")
if(CONFIGQX_DOS_PROGRAM STREQUAL "AUTO")
    set(build_dos_program ${dos_tools_found})
elseif(CONFIGQX_DOS_PROGRAM)
    if(NOT dos_tools_found)
        message(FATAL_ERROR "CONFIGQX_DOS_PROGRAM is ON, but this machine cannot build the DOS "
                            "program: it needs ${dos_tools_hint}")
    endif()
    set(build_dos_program ON)
else()
    set(build_dos_program OFF)
endif()
# For the tests of CONFIGQX.EXE and of the package.
set(CONFIGQX_BUILDS_DOS_PROGRAM ${build_dos_program})
set(CONFIGQX_DOS_HOST ${dos_host})
if(build_dos_program)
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
elseif(dos_host AND CONFIGQX_DOS_PROGRAM STREQUAL "AUTO")
    message(STATUS "CONFIGQX.EXE is not built: this needs ${dos_tools_hint}; "
                   "the Debian package cannot be made without it")
endif()

# The Debian package is the same wherever it is built: on a PC it carries
# CONFIGQX.EXE, so cpack fails, saying what to install, where this build
# could not make it (unless CONFIGQX_DOS_PROGRAM=OFF asked for none).
set(CONFIGQX_PACKAGE_PROBLEM "")
if(dos_host AND CONFIGQX_DOS_PROGRAM STREQUAL "AUTO" AND NOT build_dos_program)
    set(CONFIGQX_PACKAGE_PROBLEM
        "the Debian package carries CONFIGQX.EXE, which this build could not make: install "
        "${dos_tools_hint} and configure again, or package without it knowingly with "
        "-DCONFIGQX_DOS_PROGRAM=OFF")
    string(JOIN "" CONFIGQX_PACKAGE_PROBLEM ${CONFIGQX_PACKAGE_PROBLEM})
endif()
configure_file(packaging/package_check.cmake.in ${package_files}/package_check.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${package_files}/package_check.cmake)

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
