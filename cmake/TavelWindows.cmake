# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# Windows extras of tavel.dll: the MSVC-style import library made from the
# module definition, and a release DLL without debug information (kept
# beside it in tavel.dll.debug).

# tavel.lib: a short-format import library, which MSVC's linker (and lld-link)
# accept with /SAFESEH, unlike the GNU import archive of the MinGW link.
find_program(TAVEL_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
if(TAVEL_DLLTOOL)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/tavel.lib
    COMMAND ${TAVEL_DLLTOOL} -m i386 -D tavel.dll -d ${PROJECT_SOURCE_DIR}/exports/tavel.def
            -l ${PROJECT_BINARY_DIR}/tavel.lib
    DEPENDS ${PROJECT_SOURCE_DIR}/exports/tavel.def
    COMMENT "MSVC import library tavel.lib" VERBATIM)
  add_custom_target(tavel_msvc_implib ALL DEPENDS ${PROJECT_BINARY_DIR}/tavel.lib)
  install(FILES ${PROJECT_BINARY_DIR}/tavel.lib DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT Development)
else()
  message(WARNING "llvm-dlltool not found: no MSVC import library tavel.lib")
endif()

# Release builds: debug information moved out of the DLL.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND CMAKE_OBJCOPY)
  add_custom_command(TARGET tavel POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:tavel> $<TARGET_FILE:tavel>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:tavel>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:tavel>.debug $<TARGET_FILE:tavel>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:tavel>
    COMMENT "tavel.dll stripped, debug information in tavel.dll.debug" VERBATIM)
  install(FILES $<TARGET_FILE:tavel>.debug DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Development)
endif()
