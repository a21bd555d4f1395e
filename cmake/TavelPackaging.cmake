# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# CPack: on Linux three Debian packages (libtavel0, libtavel-dev, tavel), on
# Windows one zip of the whole install tree (DLL, import libraries, module
# definition, header, tavel.exe, documentation).
set(CPACK_PACKAGE_NAME tavel)
set(CPACK_PACKAGE_VENDOR "the tavel authors")
set(CPACK_PACKAGE_CONTACT "the tavel authors <tavel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "GOST 28147-89, GOST R 34.11-94 and GOST R 34.10-94/2001 through a flat C interface")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/tavel")
  # The dependencies on the system's libraries come from dpkg-shlibdeps; the
  # tavel packages among themselves are pinned to one version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
  set(_v "${PROJECT_VERSION}")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libtavel0)
  # shlibs file and the ldconfig trigger of a Debian shared library package
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "GOST cryptographic algorithms: the shared library libtavel.so.0")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtavel-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libtavel0 (= ${_v})")
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "GOST cryptographic algorithms: header, static library, CMake and pkg-config files")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tavel)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libtavel0 (= ${_v})")
  set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "GOST cryptographic algorithms: the tavel command-line program")
endif()
set(CPACK_COMPONENTS_ALL Runtime Development Tools)
include(CPack)
