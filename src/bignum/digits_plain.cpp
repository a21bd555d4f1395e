// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The product on 28-bit digits in plain C++: the reference of the vector
// kernels, the same steps one lane at a time.
#include "digits.hpp"

namespace tavel::bignum::dig {

void mul_plain(uint32_t *r, const uint32_t *a, const uint32_t *b, const Modulus &m) noexcept {
    const int d = m.d, w = row_lanes(d);
    uint64_t rows[kShifts][kRowLanes], acc[2 * kMaxDigits + 8];
    shifted_rows(rows, a, d);
    for (int k = 0; k < 2 * d + 8; ++k) acc[k] = 0;
    // Digit i is complete but for row i when its quotient digit is formed:
    // nxt holds it, taken from the accumulator one row early (with that
    // row's terms added here), so the quotient digits never wait for the
    // vector rows.
    uint64_t c = 0, nxt = 0;
    for (int i = 0; i < d; ++i) {
        const uint64_t t = nxt + static_cast<uint64_t>(a[0]) * b[i] + c;
        const uint32_t u = (static_cast<uint32_t>(t) * m.mp) & kMask;
        c = (t + static_cast<uint64_t>(u) * m.m0) >> kBits;
        nxt = acc[i + 1] + static_cast<uint64_t>(a[1]) * b[i] + static_cast<uint64_t>(m.m1) * u;
        uint64_t *ac = acc + (i & ~1);
        const uint64_t *ar = rows[i & 1], *mr = m.m4[i & 1];
        for (int k = 0; k < w; ++k) ac[k] += ar[k] * b[i] + mr[k] * u;
    }
    for (int k = 0; k < d; ++k) {
        const uint64_t t = acc[d + k] + c;
        r[k] = static_cast<uint32_t>(t) & kMask;
        c = t >> kBits;
    }
}

}  // namespace tavel::bignum::dig
