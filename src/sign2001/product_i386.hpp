// 512-bit products of 256-bit numbers on 32-bit x86 (eight 32-bit words,
// least significant first), in assembly.
#pragma once

#include <cstdint>

#if defined(__i386__) && !defined(__SIZEOF_INT128__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_FE_I386_ASM 1

namespace tavel::sign2001::detail {
// t = a * b
extern "C" void i386_mul_256(uint32_t *t, const uint32_t *a,
                             const uint32_t *b) noexcept __asm__("tavel_i386_mul_256");
// t = a * a
extern "C" void i386_sqr_256(uint32_t *t, const uint32_t *a) noexcept __asm__("tavel_i386_sqr_256");
// r = t mod p (p = 2^255 + 0x431), fully reduced, for the 512-bit t
extern "C" void i386_fold_512(uint32_t *r, const uint32_t *t) noexcept __asm__("tavel_i386_fold_512");
}  // namespace tavel::sign2001::detail
#endif
