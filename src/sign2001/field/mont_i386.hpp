// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Montgomery products modulo a run-time modulus on 32-bit x86, in assembly.
#pragma once

#include <cstdint>

#if defined(__i386__) && !defined(__SIZEOF_INT128__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_FE_I386_MONT 1

namespace tavel::sign2001::detail {
// t = a*b*2^-256 + k*m for the k that makes it exact (CIOS), as nine 32-bit
// words, least significant first: below 2^256 + m for any 256-bit a and b
// and m odd, so one conditional subtraction of m (reduce_once) finishes the
// Montgomery product. a, b, m eight words each, minv = -m^-1 mod 2^32. The
// same instructions run for every value.
extern "C" void i386_mont_mul(uint32_t *t, const uint32_t *a, const uint32_t *b, const uint32_t *m,
                              uint32_t minv) noexcept __asm__("tavel_i386_mont_mul");
}  // namespace tavel::sign2001::detail
#endif
