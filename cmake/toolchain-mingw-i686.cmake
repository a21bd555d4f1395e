# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# 32-bit Windows (i686) with mingw-w64; the test programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_tavel_mingw i686-w64-mingw32)
# The posix thread model gives std::thread; prefer it where Debian ships both.
foreach(_lang C CXX)
  if(_lang STREQUAL C)
    set(_drv gcc)
  else()
    set(_drv g++)
  endif()
  find_program(_tavel_${_lang} NAMES ${_tavel_mingw}-${_drv}-posix ${_tavel_mingw}-${_drv} REQUIRED)
  set(CMAKE_${_lang}_COMPILER ${_tavel_${_lang}})
endforeach()
find_program(CMAKE_RC_COMPILER NAMES ${_tavel_mingw}-windres)
find_program(TAVEL_OBJDUMP NAMES ${_tavel_mingw}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${_tavel_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
if(NOT CMAKE_FIND_ROOT_PATH_MODE_PACKAGE)  # a consumer of a scratch install sets BOTH
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()

# libgcc, libstdc++ and winpthread linked in, so the programs need no DLL
# beyond the system's and tavel.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Test programs run under wine through scripts/wine-run (quiet, creates the prefix once).
find_program(TAVEL_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
