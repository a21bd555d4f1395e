# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# 32-bit x86 Linux build on an x86_64 host (gcc-multilib). Not a cross build:
# the programs run natively.
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# 32-bit packages of the peers are not installed: those tests stay with the 64-bit build.
set(TAVEL_PEER_TESTS OFF CACHE BOOL "Build the tests that compare with peer libraries")
