// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Inverse modulo an odd number by the binary extended Euclidean algorithm,
// for public values (its steps follow the values).
#include <cstring>

#include "bignum.hpp"
#include "internal.hpp"

namespace tavel::bignum {

using namespace detail;

namespace {

// Little-endian helpers over n words.
bool is_zero(const uint32_t *x, int n) noexcept { return sig_words(x, n) == 0; }
bool is_even(const uint32_t *x) noexcept { return (x[0] & 1u) == 0; }
bool at_least(const uint32_t *a, const uint32_t *b, int n) noexcept {
    for (int i = n - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] > b[i];
    return true;
}
uint32_t sub(uint32_t *a, const uint32_t *b, int n) noexcept {  // a -= b, borrow out
    uint64_t br = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t t = static_cast<uint64_t>(a[i]) - b[i] - br;
        a[i] = static_cast<uint32_t>(t);
        br = t >> 63;
    }
    return static_cast<uint32_t>(br);
}
uint32_t add(uint32_t *a, const uint32_t *b, int n) noexcept {  // a += b, carry out
    uint64_t c = 0;
    for (int i = 0; i < n; ++i) {
        c += static_cast<uint64_t>(a[i]) + b[i];
        a[i] = static_cast<uint32_t>(c);
        c >>= 32;
    }
    return static_cast<uint32_t>(c);
}
// a = (a >> 1) with the bit top shifted in at the most significant end.
void shr1(uint32_t *a, uint32_t top, int n) noexcept {
    for (int i = 0; i < n - 1; ++i) a[i] = (a[i] >> 1) | (a[i + 1] << 31);
    a[n - 1] = (a[n - 1] >> 1) | (top << 31);
}
// x = x / 2 mod m (x < m, m odd).
void half_mod(uint32_t *x, const uint32_t *m, int n) noexcept {
    const uint32_t c = is_even(x) ? 0 : add(x, m, n);
    shr1(x, c, n);
}
// x = x - y mod m (x, y < m).
void sub_mod(uint32_t *x, const uint32_t *y, const uint32_t *m, int n) noexcept {
    if (sub(x, y, n) != 0) add(x, m, n);
}

}  // namespace

int LInverseVar(uint32_t *dst, const uint32_t *a, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    uint32_t ml[kMaxWords], u[kMaxWords], v[kMaxWords], x1[kMaxWords] = {1}, x2[kMaxWords] = {};
    to_le(ml, m, n);
    if (is_zero(ml, n) || is_even(ml)) return 1;
    to_le(v, a, n);
    mod_le(v, n, ml, n, u);
    std::memcpy(v, ml, sizeof(uint32_t) * static_cast<unsigned>(n));
    // x1*a = u and x2*a = v (mod m), v odd throughout; u + v falls at every
    // step, and v ends as gcd(a, m).
    while (!is_zero(u, n)) {
        while (is_even(u)) {
            shr1(u, 0, n);
            half_mod(x1, ml, n);
        }
        if (!at_least(u, v, n)) {
            for (int i = 0; i < n; ++i) {
                const uint32_t t = u[i], y = x1[i];
                u[i] = v[i], v[i] = t;
                x1[i] = x2[i], x2[i] = y;
            }
        }
        sub(u, v, n);
        sub_mod(x1, x2, ml, n);
    }
    if (sig_words(v, n) != 1 || v[0] != 1) return 1;
    from_le(dst, x2, n);
    return 0;
}

}  // namespace tavel::bignum
