# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# Install rules, pkg-config file and CMake package config.
include(CMakePackageConfigHelpers)

install(TARGETS tavel EXPORT tavelTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/tavel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tavelTargets NAMESPACE tavel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavel)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tavelConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavel)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavelConfig.cmake ${PROJECT_BINARY_DIR}/tavelConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tavel)

# tavel.pc finds the prefix from its own place, so an install with
# `cmake --install --prefix DIR` (or a moved tree) stays usable.
file(RELATIVE_PATH TAVEL_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" TAVEL_PC_TO_PREFIX "${TAVEL_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavel.pc.in ${PROJECT_BINARY_DIR}/tavel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
