// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Plain reference arithmetic for the multi-precision tests: little-endian
// vectors of 32-bit words, schoolbook products, bit-serial remainders.
#pragma once

#include <cstdint>
#include <vector>

namespace tavel::test {

using Le = std::vector<uint32_t>;  // little-endian: word 0 least significant

inline void trim(Le &x) {
    while (!x.empty() && x.back() == 0) x.pop_back();
}
inline int cmp(Le a, Le b) {
    trim(a);
    trim(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}
inline Le mul(const Le &a, const Le &b) {
    Le r(a.size() + b.size() + 1, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t c = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            c += r[i + j] + static_cast<uint64_t>(a[i]) * b[j];
            r[i + j] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        for (size_t k = i + b.size(); c != 0; ++k) {
            c += r[k];
            r[k] = static_cast<uint32_t>(c);
            c >>= 32;
        }
    }
    trim(r);
    return r;
}
inline Le sub(Le a, const Le &b) {  // a - b for a >= b
    uint64_t br = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const uint64_t t = static_cast<uint64_t>(a[i]) - (i < b.size() ? b[i] : 0) - br;
        a[i] = static_cast<uint32_t>(t);
        br = t >> 63;
    }
    trim(a);
    return a;
}
// Remainder by shifting in one bit at a time.
inline Le mod(const Le &x, const Le &m) {
    Le r(m.size() + 1, 0);
    for (size_t i = x.size() * 32; i-- > 0;) {
        uint32_t c = (x[i / 32] >> (i % 32)) & 1;
        for (auto &w : r) {
            const uint32_t nc = w >> 31;
            w = (w << 1) | c;
            c = nc;
        }
        if (cmp(r, m) >= 0) r = sub(r, m), r.resize(m.size() + 1, 0);
    }
    trim(r);
    return r;
}
// x * 2^bits.
inline Le shl_bits(const Le &x, int bits) {
    Le r(static_cast<size_t>(bits / 32), 0);
    uint32_t carry = 0;
    const int s = bits % 32;
    for (uint32_t w : x) {
        r.push_back((w << s) | carry);
        carry = s ? w >> (32 - s) : 0;
    }
    r.push_back(carry);
    trim(r);
    return r;
}

}  // namespace tavel::test
