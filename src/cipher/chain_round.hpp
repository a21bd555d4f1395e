// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The round of a single chain of blocks, on its own: the vector kernel files
// read it before they switch their instruction set, so that it stays plain
// integer code there too.
#pragma once

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_CHAIN_INLINE inline __attribute__((always_inline))
#else
#define TAVEL_CHAIN_INLINE inline
#endif

namespace tavel::cipher {

// One round of a single chain, where latency rules: dst ^= f(src + key).
// Rotated tables (R[i] = ROTL11(T[i])) leave the rotation out of the round.
//
// On x86 it is written out, so that its critical path is what it should be:
// the lookups run together and only as many XOR levels follow them as five
// terms (with plain tables: four, then the rotation) need, the last level
// waiting for the lookup whose index is ready last. Bextr (BMI1) takes the
// third byte out in one operation instead of two, so that all four lookups
// start together: on x86-64, with a register to spare for its control
// word. About 10 cycles a round where an indexed load takes 5.
// The sum and its four byte indices, the third by bextr (x86-64), and the
// operands of that form.
#define TAVEL_CHAIN_BEXTR_INDICES                                   \
    "movl %[src], %k[x]\n\t"                                        \
    "addl %[key], %k[x]\n\t"                                        \
    "movzbl %b[x], %k[i]\n\t"                                       \
    "movzbl %h[x], %k[j]\n\t"                                       \
    "movl %k[x], %k[w]\n\t"                                         \
    "shrl $24, %k[w]\n\t"                                           \
    "bextrl %[c], %k[x], %k[x]\n\t"
#define TAVEL_CHAIN_BEXTR_OPERANDS                                                   \
    : [dst] "+r"(dst), [x] "=&Q"(x), [i] "=&Q"(i), [j] "=&Q"(j), [w] "=&r"(w)       \
    : [src] "r"(src), [key] "rm"(key), [T] "r"(T), [c] "r"(0x0810u)                  \
    : "cc"
// The sum and its lowest byte index, and the operands of the form without
// bextr (x86-64 and the 32-bit builds; there, where a frame pointer takes a
// register, the other half may stay in memory).
#define TAVEL_CHAIN_SUM             \
    "movl %[src], %k[x]\n\t"        \
    "addl %[key], %k[x]\n\t"        \
    "movzbl %b[x], %k[i]\n\t"
#define TAVEL_CHAIN_OPERANDS                                          \
    : [dst] "+r"(dst), [x] "=&Q"(x), [i] "=&Q"(i), [u] "=&r"(u)       \
    : [src] "rm"(src), [key] "rm"(key), [T] "r"(T)                    \
    : "cc"

template <bool Rotated, bool Bextr>
TAVEL_CHAIN_INLINE void chain_round(const uint32_t *T, uint32_t &dst, uint32_t src,
                                    uint32_t key) noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if constexpr (Bextr) {
        uintptr_t x, i, j, w;
        if constexpr (Rotated)
            __asm__(TAVEL_CHAIN_BEXTR_INDICES
                    "xorl 3072(%[T],%q[i],4), %[dst]\n\t"
                    "movl 2048(%[T],%q[j],4), %k[j]\n\t"
                    "xorl (%[T],%q[w],4), %k[j]\n\t"
                    "xorl 1024(%[T],%q[x],4), %[dst]\n\t"
                    "xorl %k[j], %[dst]" TAVEL_CHAIN_BEXTR_OPERANDS);
        else
            __asm__(TAVEL_CHAIN_BEXTR_INDICES
                    "movl 3072(%[T],%q[i],4), %k[i]\n\t"
                    "xorl 2048(%[T],%q[j],4), %k[i]\n\t"
                    "movl (%[T],%q[w],4), %k[w]\n\t"
                    "xorl 1024(%[T],%q[x],4), %k[w]\n\t"
                    "xorl %k[i], %k[w]\n\t"
                    "roll $11, %k[w]\n\t"
                    "xorl %k[w], %[dst]" TAVEL_CHAIN_BEXTR_OPERANDS);
        return;
    }
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // Indices as pointer-wide registers, written through their 32-bit names.
#if defined(__x86_64__)
#define TAVEL_IX(r) "%q[" #r "]"
#else
#define TAVEL_IX(r) "%k[" #r "]"
#endif
    uintptr_t x, i, u;
    if constexpr (Rotated)
        __asm__(TAVEL_CHAIN_SUM
                "xorl 3072(%[T]," TAVEL_IX(i) ",4), %[dst]\n\t"
                "movzbl %h[x], %k[i]\n\t"
                "movl 2048(%[T]," TAVEL_IX(i) ",4), %k[u]\n\t"
                "movl %k[x], %k[i]\n\t"
                "shrl $24, %k[i]\n\t"
                "xorl (%[T]," TAVEL_IX(i) ",4), %k[u]\n\t"
                "shrl $16, %k[x]\n\t"
                "movzbl %b[x], %k[x]\n\t"
                "xorl %k[u], %[dst]\n\t"
                "xorl 1024(%[T]," TAVEL_IX(x) ",4), %[dst]" TAVEL_CHAIN_OPERANDS);
    else
        __asm__(TAVEL_CHAIN_SUM
                "movl 3072(%[T]," TAVEL_IX(i) ",4), %k[u]\n\t"
                "movzbl %h[x], %k[i]\n\t"
                "xorl 2048(%[T]," TAVEL_IX(i) ",4), %k[u]\n\t"
                "movl %k[x], %k[i]\n\t"
                "shrl $24, %k[i]\n\t"
                "shrl $16, %k[x]\n\t"
                "movzbl %b[x], %k[x]\n\t"
                "movl 1024(%[T]," TAVEL_IX(x) ",4), %k[x]\n\t"
                "xorl (%[T]," TAVEL_IX(i) ",4), %k[u]\n\t"
                "roll $11, %k[x]\n\t"
                "roll $11, %k[u]\n\t"
                "xorl %k[x], %[dst]\n\t"
                "xorl %k[u], %[dst]" TAVEL_CHAIN_OPERANDS);
#undef TAVEL_IX
#else
    const auto *L = reinterpret_cast<const uint32_t(*)[256]>(T);
    const uint32_t x = src + key;
    const uint32_t t = L[0][x >> 24] ^ L[1][(x >> 16) & 0xff] ^ L[2][(x >> 8) & 0xff] ^
                       L[3][x & 0xff];
    dst ^= Rotated ? t : (t << 11) | (t >> 21);
#endif
}
#undef TAVEL_CHAIN_BEXTR_INDICES
#undef TAVEL_CHAIN_BEXTR_OPERANDS
#undef TAVEL_CHAIN_SUM
#undef TAVEL_CHAIN_OPERANDS

// Four independent blocks (N1, N2) = (a, b), a round of all four at a time
// (IntoB: b ^= f(a + key), else a ^= f(b + key)), so that the processor
// overlaps their latencies. Named members, so that each lane stays in a
// register of its own.
struct chain_lanes4 {
    uint32_t a0, b0, a1, b1, a2, b2, a3, b3;

    template <bool IntoB, bool Rotated, bool Bextr>
    TAVEL_CHAIN_INLINE void round(const uint32_t *T, uint32_t key) noexcept {
        if constexpr (IntoB) {
            chain_round<Rotated, Bextr>(T, b0, a0, key);
            chain_round<Rotated, Bextr>(T, b1, a1, key);
            chain_round<Rotated, Bextr>(T, b2, a2, key);
            chain_round<Rotated, Bextr>(T, b3, a3, key);
        } else {
            chain_round<Rotated, Bextr>(T, a0, b0, key);
            chain_round<Rotated, Bextr>(T, a1, b1, key);
            chain_round<Rotated, Bextr>(T, a2, b2, key);
            chain_round<Rotated, Bextr>(T, a3, b3, key);
        }
    }
    // After the 32 rounds of the encryption: the blocks (N1, N2) = (b, a).
    void store_encrypted(uint32_t x[8]) const noexcept {
        x[0] = b0, x[1] = a0, x[2] = b1, x[3] = a1;
        x[4] = b2, x[5] = a2, x[6] = b3, x[7] = a3;
    }
};

}  // namespace tavel::cipher
