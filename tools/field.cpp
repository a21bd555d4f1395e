// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Arithmetic modulo a 256-bit p for the curve equation check.
#include "field.hpp"

#include <array>

namespace cli {
namespace {

using U256 = std::array<uint32_t, 8>;  // least significant word first

U256 load(const uint8_t be[32]) {
    U256 r{};
    for (int i = 0; i < 8; ++i) {
        const uint8_t *w = be + 28 - 4 * i;
        r[i] = uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | uint32_t(w[2]) << 8 | w[3];
    }
    return r;
}

bool less(const U256 &a, const U256 &b) {
    for (int i = 7; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i];
    return false;
}

// r = r - m (no borrow out expected by the callers).
void sub(U256 &r, const U256 &m) {
    uint64_t borrow = 0;
    for (int i = 0; i < 8; ++i) {
        uint64_t d = uint64_t(r[i]) - m[i] - borrow;
        r[i] = static_cast<uint32_t>(d);
        borrow = (d >> 32) & 1;
    }
}

// (a + b) mod p for a, b < p.
U256 add_mod(const U256 &a, const U256 &b, const U256 &p) {
    U256 r{};
    uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
        uint64_t s = uint64_t(a[i]) + b[i] + carry;
        r[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    if (carry || !less(r, p)) sub(r, p);  // wraps modulo 2^256 exactly when carry is set
    return r;
}

// a * b mod p by doubling and adding, most significant bit of b first.
U256 mul_mod(const U256 &a, const U256 &b, const U256 &p) {
    U256 r{};
    for (int i = 255; i >= 0; --i) {
        r = add_mod(r, r, p);
        if (b[i / 32] >> (i % 32) & 1) r = add_mod(r, a, p);
    }
    return r;
}

}  // namespace

int compare_be(const uint8_t *a, const uint8_t *b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

bool on_curve(const uint8_t p_be[32], const uint8_t a_be[32], const uint8_t b_be[32],
              const uint8_t x_be[32], const uint8_t y_be[32]) {
    const U256 p = load(p_be), x = load(x_be), y = load(y_be);
    if (!less(x, p) || !less(y, p)) return false;
    U256 a = load(a_be), b = load(b_be);
    if (!less(a, p)) sub(a, p);
    if (!less(b, p)) sub(b, p);
    const U256 lhs = mul_mod(y, y, p);
    const U256 rhs = add_mod(add_mod(mul_mod(mul_mod(x, x, p), x, p), mul_mod(a, x, p), p), b, p);
    return lhs == rhs;
}

}  // namespace cli
