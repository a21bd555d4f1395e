// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Word primitives, modular addition and subtraction, long division.
#include <cstring>

#include "bignum.hpp"
#include "internal.hpp"
#include "../frame/frame.hpp"

namespace tavel::bignum {

const uint32_t LOne[kMaxWords] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

namespace detail {

void divmod_le(const uint32_t *u, int un, const uint32_t *v, int vn, uint32_t *q,
               uint32_t *r) noexcept {
    if (un < vn) {
        for (int i = 0; i < vn; ++i) r[i] = i < un ? u[i] : 0;
        return;
    }
    if (vn == 1) {
        const uint64_t d = v[0];
        uint64_t rem = 0;
        for (int i = un - 1; i >= 0; --i) {
            const uint64_t cur = (rem << 32) | u[i];
            if (q != nullptr) q[i] = static_cast<uint32_t>(cur / d);
            rem = cur % d;
        }
        r[0] = static_cast<uint32_t>(rem);
        return;
    }
    // Normalise so that the divisor's top bit is set (Knuth, algorithm D).
    const int s = __builtin_clz(v[vn - 1]);
    uint32_t vv[kDivMax], uu[kDivMax + 1];
    for (int i = vn - 1; i > 0; --i)
        vv[i] = s != 0 ? (v[i] << s) | (v[i - 1] >> (32 - s)) : v[i];
    vv[0] = v[0] << s;
    uu[un] = s != 0 ? u[un - 1] >> (32 - s) : 0;
    for (int i = un - 1; i > 0; --i)
        uu[i] = s != 0 ? (u[i] << s) | (u[i - 1] >> (32 - s)) : u[i];
    uu[0] = u[0] << s;

    const uint64_t top = vv[vn - 1], next = vv[vn - 2];
    for (int j = un - vn; j >= 0; --j) {
        const uint64_t num = (static_cast<uint64_t>(uu[j + vn]) << 32) | uu[j + vn - 1];
        uint64_t qhat = num / top, rhat = num % top;
        while (qhat >> 32 != 0 || qhat * next > ((rhat << 32) | uu[j + vn - 2])) {
            --qhat;
            rhat += top;
            if (rhat >> 32 != 0) break;
        }
        uint64_t carry = 0, borrow = 0;
        for (int i = 0; i < vn; ++i) {
            const uint64_t p = qhat * vv[i] + carry;
            carry = p >> 32;
            const uint64_t t = static_cast<uint64_t>(uu[i + j]) - static_cast<uint32_t>(p) - borrow;
            uu[i + j] = static_cast<uint32_t>(t);
            borrow = t >> 63;
        }
        const uint64_t t = static_cast<uint64_t>(uu[j + vn]) - carry - borrow;
        uu[j + vn] = static_cast<uint32_t>(t);
        if (t >> 63 != 0) {  // qhat was one too large: add the divisor back
            --qhat;
            uint64_t c = 0;
            for (int i = 0; i < vn; ++i) {
                const uint64_t sum = static_cast<uint64_t>(uu[i + j]) + vv[i] + c;
                uu[i + j] = static_cast<uint32_t>(sum);
                c = sum >> 32;
            }
            uu[j + vn] += static_cast<uint32_t>(c);
        }
        if (q != nullptr) q[j] = static_cast<uint32_t>(qhat);
    }
    for (int i = 0; i < vn; ++i)
        r[i] = s != 0 ? (uu[i] >> s) | (uu[i + 1] << (32 - s)) : uu[i];
    wipe(uu, sizeof uu);
}

void mod_le(const uint32_t *x, int xn, const uint32_t *m, int n, uint32_t *r) noexcept {
    const int vn = sig_words(m, n);
    uint32_t t[kDivMax];
    divmod_le(x, xn, m, vn, nullptr, t);
    for (int i = 0; i < n; ++i) r[i] = i < vn ? t[i] : 0;
    wipe(t, sizeof t);
}

void reduce_le(uint32_t *x, int xn, int xbits, const uint32_t *m, int n) noexcept {
    const int mw = sig_words(m, n);
    const int bits = 32 * mw - __builtin_clz(m[mw - 1]);  // m's bit length (public)
    const int top = xbits - bits;
    if (top < 0) return;  // x has fewer bits than m
    // x < 2^xbits <= 2 (m << top). Subtracting m << j where it fits, for j
    // from top down to 0, halves that bound each step: x < m at the end.
    uint32_t sh[kMaxWords + 1], d[kMaxWords + 1];
    const int wo = top / 32, bo = top % 32;
    for (int i = 0; i < xn; ++i) {
        const int k = i - wo;
        const uint32_t hi = k >= 0 && k < n ? m[k] : 0u;
        const uint32_t lo = k >= 1 && k - 1 < n ? m[k - 1] : 0u;
        sh[i] = bo == 0 ? hi : (hi << bo) | (lo >> (32 - bo));
    }
    for (int j = top; j >= 0; --j) {
        uint64_t br = 0;
        for (int i = 0; i < xn; ++i) {
            const uint64_t t = static_cast<uint64_t>(x[i]) - sh[i] - br;
            d[i] = static_cast<uint32_t>(t);
            br = t >> 63;
        }
        const uint32_t keep = 0u - static_cast<uint32_t>(br);  // all ones: x below m << j
        for (int i = 0; i < xn; ++i) x[i] = (x[i] & keep) | (d[i] & ~keep);
        for (int i = 0; i + 1 < xn; ++i) sh[i] = (sh[i] >> 1) | (sh[i + 1] << 31);
        sh[xn - 1] >>= 1;
    }
    wipe(d, sizeof d);
}

}  // namespace detail

using namespace detail;

uint32_t LAdd(int n, uint32_t *a, const uint32_t *b) noexcept {
    uint64_t c = 0;
    for (int i = n - 1; i >= 0; --i) {
        c += static_cast<uint64_t>(a[i]) + b[i];
        a[i] = static_cast<uint32_t>(c);
        c >>= 32;
    }
    return static_cast<uint32_t>(c);
}

uint32_t LSub(int n, uint32_t *a, const uint32_t *b) noexcept {
    uint64_t br = 0;
    for (int i = n - 1; i >= 0; --i) {
        const uint64_t t = static_cast<uint64_t>(a[i]) - b[i] - br;
        a[i] = static_cast<uint32_t>(t);
        br = t >> 63;
    }
    return static_cast<uint32_t>(br);
}

int LCmp(int n, const uint32_t *a, const uint32_t *b) noexcept {
    // Every word is looked at; the most significant difference wins.
    int res = 0;
    for (int i = n - 1; i >= 0; --i) {
        const int gt = a[i] > b[i], lt = a[i] < b[i];
        res = (gt | lt) != 0 ? gt - lt : res;
    }
    return res;
}

uint32_t LShl1(int n, uint32_t *a) noexcept {
    uint32_t c = 0;
    for (int i = n - 1; i >= 0; --i) {
        const uint32_t w = a[i];
        a[i] = (w << 1) | c;
        c = w >> 31;
    }
    return c;
}

uint32_t LShr1(int n, uint32_t *a) noexcept {
    uint32_t c = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t w = a[i];
        a[i] = (w >> 1) | (c << 31);
        c = w & 1;
    }
    return c;
}

namespace {

// Little-endian helpers over n words.
uint32_t add_le(uint32_t *r, const uint32_t *a, const uint32_t *b, int n) noexcept {
    uint64_t c = 0;
    for (int i = 0; i < n; ++i) {
        c += static_cast<uint64_t>(a[i]) + b[i];
        r[i] = static_cast<uint32_t>(c);
        c >>= 32;
    }
    return static_cast<uint32_t>(c);
}
uint32_t sub_le(uint32_t *r, const uint32_t *a, const uint32_t *b, int n) noexcept {
    uint64_t br = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t t = static_cast<uint64_t>(a[i]) - b[i] - br;
        r[i] = static_cast<uint32_t>(t);
        br = t >> 63;
    }
    return static_cast<uint32_t>(br);
}
}  // namespace

void LModAdd(int n, uint32_t *a, const uint32_t *b, const uint32_t *m) noexcept {
    if (n < 1 || n > kMaxWords) return;
    uint32_t s[kMaxWords + 1], bb[kMaxWords + 1], mm[kMaxWords + 1];
    to_le(s, a, n);
    to_le(bb, b, n);
    to_le(mm, m, n);
    mm[n] = 0;
    if (sig_words(mm, n) == 0) return;  // zero modulus: a is left as it is
    s[n] = add_le(s, s, bb, n);
    // Any a and b, without a branch: for m with its top bit set (operands
    // below m or not) that is two masked subtractions.
    reduce_le(s, n + 1, 32 * n + 1, mm, n);
    from_le(a, s, n);
    wipe(s, sizeof s);
    wipe(bb, sizeof bb);
}

void LModSub(int n, uint32_t *a, const uint32_t *b, const uint32_t *m) noexcept {
    if (n < 1 || n > kMaxWords) return;
    uint32_t d[kMaxWords + 1], bb[kMaxWords + 1], mm[kMaxWords + 1];
    to_le(d, a, n);
    to_le(bb, b, n);
    to_le(mm, m, n);
    d[n] = bb[n] = mm[n] = 0;
    if (sig_words(mm, n) == 0) {
        // Zero modulus: a - b where a >= b, else a is left as it is.
        uint32_t t[kMaxWords + 1];
        const uint32_t keep = 0u - sub_le(t, d, bb, n);
        for (int i = 0; i < n; ++i) d[i] = (d[i] & keep) | (t[i] & ~keep);
        wipe(t, sizeof t);
    } else {
        // Both reduced (for m with its top bit set, one masked subtraction
        // each), then a - b, plus m under a mask when that borrowed.
        reduce_le(d, n, 32 * n, mm, n);
        reduce_le(bb, n, 32 * n, mm, n);
        const uint32_t neg = 0u - sub_le(d, d, bb, n);
        for (int i = 0; i < n; ++i) bb[i] = mm[i] & neg;
        add_le(d, d, bb, n);
    }
    from_le(a, d, n);
    wipe(d, sizeof d);
    wipe(bb, sizeof bb);
}

void LDivMod(int n, const uint32_t *a, const uint32_t *b, uint32_t *quot, uint32_t *rem) noexcept {
    if (n < 1 || n > kMaxWords) return;
    uint32_t aa[kMaxWords], bb[kMaxWords], q[kMaxWords], r[kMaxWords];
    to_le(aa, a, n);
    to_le(bb, b, n);
    const int vn = sig_words(bb, n);
    if (vn == 0) return;  // zero divisor: quot and rem are left as they are
    std::memset(q, 0, sizeof q);
    divmod_le(aa, n, bb, vn, q, r);
    for (int i = vn; i < n; ++i) r[i] = 0;
    from_le(quot, q, n);
    from_le(rem, r, n);
    wipe(aa, sizeof aa);
    wipe(q, sizeof q);
    wipe(r, sizeof r);
}

}  // namespace tavel::bignum
