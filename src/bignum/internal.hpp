// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Helpers shared by the multi-precision sources (not part of the interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bignum.hpp"

namespace tavel::bignum::detail {

// Word buffers here are little-endian (index 0 least significant), unlike
// the interface's most-significant-first layout.
constexpr int kDivMax = 2 * kMaxWords + 2;

// Converts between interface layout (n words, word 0 most significant) and
// little-endian layout.
inline void to_le(uint32_t *dst, const uint32_t *src, int n) noexcept {
    for (int i = 0; i < n; ++i) dst[i] = src[n - 1 - i];
}
inline void from_le(uint32_t *dst, const uint32_t *src, int n) noexcept {
    for (int i = 0; i < n; ++i) dst[n - 1 - i] = src[i];
}

// Number of significant words of a little-endian number (0 for zero).
inline int sig_words(const uint32_t *x, int n) noexcept {
    while (n > 0 && x[n - 1] == 0) --n;
    return n;
}

// Long division of little-endian numbers: u (un words, un <= kDivMax - 1) by
// v (vn words, v[vn-1] != 0). q receives un - vn + 1 words when un >= vn
// (q may be null); r receives vn words. Running time depends on the values.
void divmod_le(const uint32_t *u, int un, const uint32_t *v, int vn, uint32_t *q,
               uint32_t *r) noexcept;

// r = x mod m, little-endian: x of xn words, m of n words with at least one
// non-zero word, r of n words.
void mod_le(const uint32_t *x, int xn, const uint32_t *m, int n, uint32_t *r) noexcept;

// x := x mod m in place without a branch or an index on x: x of xn words
// (xn <= kMaxWords + 1) and below 2^xbits (xbits <= 32 xn), m of n words with
// at least one non-zero word. Time depends on xn, xbits and m's bit length.
void reduce_le(uint32_t *x, int xn, int xbits, const uint32_t *m, int n) noexcept;

// Bits lo .. lo+cnt-1 (from the least significant end) of the n-word e.
inline unsigned exp_bits(const uint32_t *e, int n, int lo, int cnt) noexcept {
    unsigned v = 0;
    for (int b = lo + cnt - 1; b >= lo; --b) v = (v << 1) | ((e[n - 1 - (b >> 5)] >> (b & 31)) & 1u);
    return v;
}

// Sliding windows over a public exponent of n words, from the top: the next
// window at or below bit `from` ends at bit lo (its lowest bit, a 1) and has
// the odd value val; lo = -1 when no 1 bit is left.
struct Window {
    int lo;
    unsigned val;
};
inline Window next_window(const uint32_t *e, int n, int from, int w) noexcept {
    int hi = from;
    while (hi >= 0 && ((e[n - 1 - (hi >> 5)] >> (hi & 31)) & 1u) == 0) --hi;
    if (hi < 0) return {-1, 0};
    int lo = hi - w + 1 < 0 ? 0 : hi - w + 1;
    while (((e[n - 1 - (lo >> 5)] >> (lo & 31)) & 1u) == 0) ++lo;
    return {lo, exp_bits(e, n, lo, hi - lo + 1)};
}

}  // namespace tavel::bignum::detail
