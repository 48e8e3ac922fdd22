# The Windows package (cpack -G ZIP): the program with the README and the
# licence beside it, at the top of the ZIP, so that unpacked in the folder
# of the DOS files it puts configqx.exe beside QX-TERR.EXE.
install(TARGETS configqx RUNTIME DESTINATION .)

# The README written for Windows users and the licence, with Windows line
# ends, so that every editor shows lines, and named .txt, so that a
# double-click opens them.
configure_file(doc/windows/README.txt.in ${CMAKE_BINARY_DIR}/texts/README.txt @ONLY)
set(windows_texts)
foreach(pair ${CMAKE_BINARY_DIR}/texts/README.txt:README.txt ${PROJECT_SOURCE_DIR}/LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 shipped)
    set(text ${CMAKE_BINARY_DIR}/windows-texts/${shipped})
    add_custom_command(OUTPUT ${text}
                       COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${text}
                               -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
                       DEPENDS ${source} ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
                       VERBATIM)
    list(APPEND windows_texts ${text})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${windows_texts})
install(FILES ${windows_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME configqx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
