# What the Windows .exe says of itself: the oldest Windows it runs on, its
# version resource and its application manifest.

# Windows Vista (6.0): the oldest system with every call the program and its
# run time import (GetTickCount64, GetFinalPathNameByHandleW and
# Get/SetFileInformationByHandle are the newest). The headers then declare
# nothing newer, and the header of the .exe says the same.
set(CONFIGQX_WINDOWS_MAJOR 6)
set(CONFIGQX_WINDOWS_MINOR 0)
math(EXPR windows_version "(${CONFIGQX_WINDOWS_MAJOR} << 8) | ${CONFIGQX_WINDOWS_MINOR}"
     OUTPUT_FORMAT HEXADECIMAL)
target_compile_definitions(configqx_core PUBLIC _WIN32_WINNT=${windows_version}
                                                WINVER=${windows_version})
target_link_options(configqx PRIVATE
    -Wl,--major-subsystem-version,${CONFIGQX_WINDOWS_MAJOR}
    -Wl,--minor-subsystem-version,${CONFIGQX_WINDOWS_MINOR}
    -Wl,--major-os-version,${CONFIGQX_WINDOWS_MAJOR}
    -Wl,--minor-os-version,${CONFIGQX_WINDOWS_MINOR})

# The version in the four numbers Windows shows: the two digits after the
# point are two numbers, so that 1.01 shows as 1.0.1.0 (as 1.1.0.0 it would
# read as 1.10) and later versions still count up (1.10 is 1.1.0.0). Then
# the copyright line of LICENSE.
if(NOT PROJECT_VERSION_MINOR MATCHES "^[0-9][0-9]$")
    message(FATAL_ERROR "the version is <major>.<two digits>, not ${PROJECT_VERSION}")
endif()
string(SUBSTRING ${PROJECT_VERSION_MINOR} 0 1 version_tenths)
string(SUBSTRING ${PROJECT_VERSION_MINOR} 1 1 version_hundredths)
set(CONFIGQX_FILE_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${version_tenths},${version_hundredths},0")
set(CONFIGQX_FILE_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${version_tenths}.${version_hundredths}.0")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright [^\n]*" CONFIGQX_COPYRIGHT "${license}")
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" CONFIGQX_AUTHORS "${CONFIGQX_COPYRIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

enable_language(RC)
set(CONFIGQX_MANIFEST ${CMAKE_BINARY_DIR}/generated/configqx.manifest)
configure_file(src/windows/configqx.manifest.in ${CONFIGQX_MANIFEST} @ONLY)
configure_file(src/windows/configqx.rc.in ${CMAKE_BINARY_DIR}/generated/configqx.rc @ONLY)
target_sources(configqx PRIVATE ${CMAKE_BINARY_DIR}/generated/configqx.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/configqx.rc PROPERTIES
                            OBJECT_DEPENDS ${CONFIGQX_MANIFEST})
