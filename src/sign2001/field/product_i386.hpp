// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Products and squares in the built-in field on 32-bit x86, in assembly,
// and the double-width products for the fields with their own fold.
#pragma once

#include <cstdint>

#if defined(__i386__) && !defined(__SIZEOF_INT128__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_FE_I386_ASM 1

namespace tavel::sign2001::detail {
// Eight 32-bit words, least significant first; r fully reduced mod
// p = 2^255 + 0x431 for any 256-bit operands, r may be a or b.
// r = a * b mod p
extern "C" void i386_mul_mod(uint32_t *r, const uint32_t *a,
                             const uint32_t *b) noexcept __asm__("tavel_i386_mul_mod");
// r = a * a mod p
extern "C" void i386_sqr_mod(uint32_t *r, const uint32_t *a) noexcept __asm__("tavel_i386_sqr_mod");
// t = a * b and t = a * a, the sixteen words of the product (no reduction)
extern "C" void i386_mul_wide(uint32_t *t, const uint32_t *a,
                              const uint32_t *b) noexcept __asm__("tavel_i386_mul_wide");
extern "C" void i386_sqr_wide(uint32_t *t, const uint32_t *a) noexcept __asm__("tavel_i386_sqr_wide");
}  // namespace tavel::sign2001::detail
#endif
