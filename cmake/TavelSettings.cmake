# SPDX-License-Identifier: BSD-2-Clause
# Copyright (c) 2026 the tavel authors
# Build settings compiled into the library, written to generated/tavel_settings.hpp.

# The key and initial value of Tavel_G28147_1989_mac_file_const, as hex in the
# interface byte order (big-endian 32-bit words). Every file MAC that callers
# keep as a reference value is tied to these two settings.
set(TAVEL_FILE_MAC_KEY "0b1f9e3bf584419f3d0584802067063b3b99a82fad85b3143309b35e0904aab1"
    CACHE STRING "Built-in key of the file MAC: 64 hex digits (32 bytes)")
set(TAVEL_FILE_MAC_IV "92701289f6d7cb14"
    CACHE STRING "Built-in initial value of the file MAC: 16 hex digits (8 bytes)")

# Checks that VALUE is exactly NBYTES bytes of hex and writes it to OUT as a
# C initialiser list ("0x0b, 0x1f, ...").
function(tavel_hex_setting NAME VALUE NBYTES OUT)
  math(EXPR _digits "${NBYTES} * 2")
  string(LENGTH "${VALUE}" _len)
  if(NOT VALUE MATCHES "^[0-9A-Fa-f]+$" OR NOT _len EQUAL _digits)
    message(FATAL_ERROR
      "${NAME} must be exactly ${_digits} hexadecimal digits (${NBYTES} bytes, no spaces, "
      "no 0x prefix); got \"${VALUE}\" (${_len} characters).")
  endif()
  string(TOLOWER "${VALUE}" _lower)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " _list "${_lower}")
  string(REGEX REPLACE ", $" "" _list "${_list}")
  set(${OUT} "${_list}" PARENT_SCOPE)
endfunction()

tavel_hex_setting(TAVEL_FILE_MAC_KEY "${TAVEL_FILE_MAC_KEY}" 32 TAVEL_FILE_MAC_KEY_BYTES)
tavel_hex_setting(TAVEL_FILE_MAC_IV "${TAVEL_FILE_MAC_IV}" 8 TAVEL_FILE_MAC_IV_BYTES)

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavel_settings.hpp.in
               ${PROJECT_BINARY_DIR}/generated/tavel_settings.hpp @ONLY)
