// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Exported byte-order utilities. They reverse unconditionally; on a
// little-endian host this is what the C library's functions of the same
// names do, so a program that resolves either gets the same result.
#include "frame.hpp"

extern "C" {

TAVEL_API uint32_t TAVEL_CALL htonl(uint32_t x) { return tavel::bswap32(x); }

// Only the low 16 bits of the argument slot are read.
TAVEL_API uint16_t TAVEL_CALL htons(uint16_t x) {
    return static_cast<uint16_t>(((x & 0xffu) << 8) | ((x >> 8) & 0xffu));
}

}  // extern "C"
