# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# Install rules, pkg-config file and CMake package config. Three components,
# which the packages follow: Runtime (the shared library, licence), Development
# (header, import and static libraries, module definition, CMake and pkg-config
# files, the documentation) and Tools (the tavel program, its manual).
include(CMakePackageConfigHelpers)

install(TARGETS tavel EXPORT tavelTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
if(TARGET tavel_archive)
  install(TARGETS tavel_archive EXPORT tavelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/tavel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development)
if(WIN32)
  # The module definition: names and ordinals, for import libraries of other toolchains.
  install(FILES ${PROJECT_SOURCE_DIR}/exports/tavel.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT Development)
endif()
install(EXPORT tavelTargets NAMESPACE tavel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavel
  COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavelConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavel)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavelConfig.cmake ${PROJECT_BINARY_DIR}/tavelConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavel COMPONENT Development)

# tavel.pc finds the prefix from its own place, so an install with
# `cmake --install --prefix DIR` (or a moved tree) stays usable.
file(RELATIVE_PATH TAVEL_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" TAVEL_PC_TO_PREFIX "${TAVEL_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavel.pc.in ${PROJECT_BINARY_DIR}/tavel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# Licence and history with the library; the manual with the headers.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
file(GLOB _tavel_docs ${PROJECT_SOURCE_DIR}/docs/*.md)
list(FILTER _tavel_docs EXCLUDE REGEX "/tavel\\.md$")  # the program's manual goes with it
install(FILES ${_tavel_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT Development)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/tavel.md AND TAVEL_BUILD_TOOLS)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/tavel.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT Tools)
endif()

include(cmake/TavelPackaging.cmake)
