// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The multi-precision routines against GMP on the fuzzer's numbers:
// Montgomery products (reduced and unreduced operands), exponentiation at
// the full and at a shorter declared exponent length, division, modular
// addition and subtraction, and the inverse.
// Input: 1 byte n (1..16 words), then m, a, b, e as n words each.
#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bignum/bignum.hpp"

namespace bn = tavel::bignum;

namespace {

constexpr int kMax = 16;

// A failed check names itself, then stops the run (libFuzzer keeps the input).
void must_at(bool ok, const char *what, int line) {
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d: %s\n", line, what);
        std::abort();
    }
}
#define must(x) must_at((x), #x, __LINE__)

// n words, most significant first, as the routines hold them.
void to_mpz(mpz_t z, const uint32_t *w, int n) { mpz_import(z, n, 1, 4, 0, 0, w); }
void from_mpz(uint32_t *w, int n, const mpz_t z) {
    std::memset(w, 0, 4 * static_cast<std::size_t>(n));
    std::size_t count = 0;
    uint32_t tmp[2 * kMax + 2] = {};
    mpz_export(tmp, &count, 1, 4, 0, 0, z);
    must(count <= static_cast<std::size_t>(n));
    std::memcpy(w + (n - count), tmp, 4 * count);
}
bool equal(const uint32_t *w, int n, const mpz_t z) {
    uint32_t t[kMax];
    from_mpz(t, n, z);
    return std::memcmp(t, w, 4 * static_cast<std::size_t>(n)) == 0;
}

struct Gmp {
    mpz_t m, a, b, e, r, R, Rinv, t;
    Gmp() { mpz_inits(m, a, b, e, r, R, Rinv, t, nullptr); }
    ~Gmp() { mpz_clears(m, a, b, e, r, R, Rinv, t, nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const int n = data[0] % kMax + 1;
    if (size < 1 + 16 * static_cast<std::size_t>(n)) return 0;
    uint32_t m[kMax + 1], a[kMax], b[kMax], e[kMax];
    std::memcpy(m, data + 1, 4 * n);
    std::memcpy(a, data + 1 + 4 * n, 4 * n);
    std::memcpy(b, data + 1 + 8 * n, 4 * n);
    std::memcpy(e, data + 1 + 12 * n, 4 * n);
    m[n - 1] |= 1;  // odd
    m[n] = bn::LMontConst(m[n - 1]);
    Gmp g;
    to_mpz(g.m, m, n);
    if (mpz_cmp_ui(g.m, 1) <= 0) return 0;
    to_mpz(g.a, a, n);
    to_mpz(g.b, b, n);
    to_mpz(g.e, e, n);
    mpz_setbit(g.R, 32 * static_cast<mp_bitcnt_t>(n));
    must(mpz_invert(g.Rinv, g.R, g.m) != 0);

    {  // division of any a by any non-zero b
        if (mpz_sgn(g.b) != 0) {
            uint32_t q[kMax], r[kMax];
            bn::LDivMod(n, a, b, q, r);
            mpz_fdiv_qr(g.r, g.t, g.a, g.b);
            must(equal(q, n, g.r) && equal(r, n, g.t));
        }
    }
    // Operands reduced below m from here on, as the callers keep them.
    uint32_t ar[kMax], br[kMax];
    mpz_mod(g.a, g.a, g.m);
    mpz_mod(g.b, g.b, g.m);
    from_mpz(ar, n, g.a);
    from_mpz(br, n, g.b);
    {  // a*b*R^-1 mod m
        uint32_t x[kMax];
        std::memcpy(x, ar, sizeof x);
        must(bn::LMontMul(x, br, m, n) == 0);
        mpz_mul(g.r, g.a, g.b);
        mpz_mul(g.r, g.r, g.Rinv);
        mpz_mod(g.r, g.r, g.m);
        must(equal(x, n, g.r));
        // the same with the unreduced first operand: congruent
        std::memcpy(x, a, sizeof x);
        must(bn::LMontMul(x, br, m, n) == 0);
        mpz_t got;
        mpz_init(got);
        to_mpz(got, x, n);
        to_mpz(g.t, a, n);
        mpz_mul(g.r, g.t, g.b);
        mpz_mul(g.r, g.r, g.Rinv);
        mpz_sub(g.r, g.r, got);
        must(mpz_divisible_p(g.r, g.m) != 0);
        mpz_clear(got);
    }
    {  // (a+b), (a-b) mod m
        uint32_t x[kMax];
        std::memcpy(x, ar, sizeof x);
        bn::LModAdd(n, x, br, m);
        mpz_add(g.r, g.a, g.b);
        mpz_mod(g.r, g.r, g.m);
        must(equal(x, n, g.r));
        std::memcpy(x, ar, sizeof x);
        bn::LModSub(n, x, br, m);
        mpz_sub(g.r, g.a, g.b);
        mpz_mod(g.r, g.r, g.m);
        must(equal(x, n, g.r));
    }
    {  // base^e with the base in Montgomery form; full and shorter lengths
        uint32_t x[kMax];
        must(bn::LPower(ar, e, x, 1, m, n) == 0);
        mpz_mul(g.t, g.a, g.Rinv);
        mpz_mod(g.t, g.t, g.m);
        mpz_powm(g.r, g.t, g.e, g.m);
        must(equal(x, n, g.r));
        const int en = data[0] / kMax % n + 1;
        uint32_t es[kMax];
        std::memcpy(es, e + (n - en), 4 * static_cast<std::size_t>(en));
        must(bn::LPowerLen(ar, es, en, x, 1, m, n) == 0);
        to_mpz(g.e, es, en);
        mpz_powm(g.r, g.t, g.e, g.m);
        must(equal(x, n, g.r));
    }
    {  // a^-1 mod m
        uint32_t x[kMax];
        const int st = bn::LInverseVar(x, ar, m, n);
        if (mpz_invert(g.r, g.a, g.m) != 0) {
            must(st == 0 && equal(x, n, g.r));
        } else {
            must(st != 0);
        }
    }
    return 0;
}
