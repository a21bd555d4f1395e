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

}  // namespace tavel::bignum::detail
