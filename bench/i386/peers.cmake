# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# The peers of the 32-bit x86 Linux benchmarks (bench-i386 preset), from
# Debian's i386 packages installed beside the 64-bit ones (scripts/deps
# --bench-i386). Defines tavel_bench_peers.
#
# libgcrypt's i386 development package would replace the 64-bit one, so only
# its run-time library is installed: the program links libgcrypt.so.20 by
# path and compiles against the 64-bit package's headers. gcrypt.h is the
# same for every architecture; of gpg-error.h (a multiarch header) it needs
# only the error types, which are the same for both: the two builds differ in
# gpgrt_off_t and the size of a lock object, neither of which the benchmarks use.
set(_arch ${CMAKE_LIBRARY_ARCHITECTURE})
if(NOT _arch)
  set(_arch i386-linux-gnu)
endif()
# pkg-config sees the i386 .pc files only (not the 64-bit ones of the same names).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${_arch}/pkgconfig:/usr/share/pkgconfig")
pkg_check_modules(BENCH_PEERS REQUIRED IMPORTED_TARGET nettle hogweed librhash libcrypto++)

find_library(TAVEL_BENCH_GCRYPT_I386 NAMES libgcrypt.so.20 PATHS /usr/lib/${_arch} NO_DEFAULT_PATH)
find_path(TAVEL_BENCH_GCRYPT_INCLUDE gcrypt.h PATHS /usr/include NO_DEFAULT_PATH)
find_file(TAVEL_BENCH_GPG_ERROR_H gpg-error.h PATHS /usr/include/x86_64-linux-gnu /usr/include NO_DEFAULT_PATH)
foreach(v TAVEL_BENCH_GCRYPT_I386 TAVEL_BENCH_GCRYPT_INCLUDE TAVEL_BENCH_GPG_ERROR_H)
  if(NOT ${v})
    message(FATAL_ERROR "bench-i386: ${v} not found: run scripts/deps --bench-i386 (needs libgcrypt20:i386 "
                        "and the 64-bit libgcrypt20-dev)")
  endif()
endforeach()
# gpg-error.h alone in a folder of its own, so that the other 64-bit
# multiarch headers stay out of the 32-bit build.
set(_gpg ${CMAKE_CURRENT_BINARY_DIR}/gpg-error-include)
configure_file(${TAVEL_BENCH_GPG_ERROR_H} ${_gpg}/gpg-error.h COPYONLY)

add_library(tavel_bench_peers INTERFACE)
target_include_directories(tavel_bench_peers SYSTEM INTERFACE ${_gpg})
target_link_libraries(tavel_bench_peers INTERFACE PkgConfig::BENCH_PEERS ${TAVEL_BENCH_GCRYPT_I386})
