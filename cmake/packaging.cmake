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
