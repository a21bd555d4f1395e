// Montgomery arithmetic and exponentiation.
#include <cstring>

#include "bignum.hpp"
#include "internal.hpp"
#include "../frame/frame.hpp"

namespace tavel::bignum {

using namespace detail;

namespace {

bool is_zero_le(const uint32_t *x, int n) noexcept { return sig_words(x, n) == 0; }

// Montgomery product over 32-bit words, little-endian: r = floor((a*b + u*m) / R)
// reduced modulo m, with the quotient digits u_i = t_0 * mc taken from the
// running sum. For an odd m and mc = -m^-1 mod 2^32 this is a*b*R^-1 mod m;
// for any other mc it is still the value the column method defines. The
// operand word j of b is bw(j). m must not be zero.
template <class BWord>
void mont_mul_le(uint32_t *r, const uint32_t *a, BWord bw, const uint32_t *m, uint32_t mc,
                 int n) noexcept {
    uint32_t t[kMaxWords + 2] = {};
    for (int i = 0; i < n; ++i) {
        const uint64_t bi = bw(i);
        uint64_t c = 0;
        for (int j = 0; j < n; ++j) {
            c += t[j] + a[j] * bi;
            t[j] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        c += t[n];
        t[n] = static_cast<uint32_t>(c);
        t[n + 1] = static_cast<uint32_t>(c >> 32);
        const uint64_t u = static_cast<uint32_t>(t[0] * mc);
        c = (t[0] + u * m[0]) >> 32;
        for (int j = 1; j < n; ++j) {
            c += t[j] + u * m[j];
            t[j - 1] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        c += t[n];
        t[n - 1] = static_cast<uint32_t>(c);
        t[n] = t[n + 1] + static_cast<uint32_t>(c >> 32);
        t[n + 1] = 0;
    }
    // t < R + m: one subtraction brings operands below m into [0, m).
    uint32_t d[kMaxWords + 1];
    uint64_t br = 0;
    for (int j = 0; j < n; ++j) {
        const uint64_t x = static_cast<uint64_t>(t[j]) - m[j] - br;
        d[j] = static_cast<uint32_t>(x);
        br = x >> 63;
    }
    const uint32_t ge = static_cast<uint32_t>((static_cast<uint64_t>(t[n]) - br) >> 63) ^ 1u;
    const uint32_t mask = 0u - ge;
    for (int j = 0; j < n; ++j) r[j] = (d[j] & mask) | (t[j] & ~mask);
    bool still = true;  // r >= m ?
    for (int j = n - 1; j >= 0; --j)
        if (r[j] != m[j]) {
            still = r[j] > m[j];
            break;
        }
    if (still) {  // only for operands far above m
        t[n] &= ~mask;
        std::memcpy(d, r, sizeof(uint32_t) * static_cast<unsigned>(n));
        d[n] = t[n];
        mod_le(d, n + 1, m, n, r);
    }
    wipe(t, sizeof t);
    wipe(d, sizeof d);
}

}  // namespace

uint32_t LMontConst(uint32_t w) noexcept {
    if ((w & 1) == 0) return 0;
    uint32_t x = w;  // correct to 3 bits; each step doubles the precision
    for (int i = 0; i < 4; ++i) x *= 2 - w * x;
    return 0u - x;
}

int LToMont(uint32_t *dst, const uint32_t *a, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    uint32_t x[2 * kMaxWords], mm[kMaxWords], r[kMaxWords];
    to_le(mm, m, n);
    if (is_zero_le(mm, n)) return 1;  // zero modulus: dst is left as it is
    std::memset(x, 0, sizeof(uint32_t) * static_cast<unsigned>(n));
    to_le(x + n, a, n);
    mod_le(x, 2 * n, mm, n, r);
    from_le(dst, r, n);
    wipe(x, sizeof x);
    wipe(r, sizeof r);
    return 0;
}

int LMontMul(uint32_t *a, const uint32_t *b, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    uint32_t aa[kMaxWords], bb[kMaxWords], mm[kMaxWords], r[kMaxWords];
    to_le(mm, m, n);
    if (is_zero_le(mm, n)) return 1;
    to_le(aa, a, n);
    to_le(bb, b, n);
    mont_mul_le(r, aa, [&](int i) { return bb[i]; }, mm, m[n], n);
    from_le(a, r, n);
    wipe(aa, sizeof aa);
    wipe(bb, sizeof bb);
    wipe(r, sizeof r);
    return 0;
}

int LMontSqr(uint32_t *a, const uint32_t *m, int n) noexcept { return LMontMul(a, a, m, n); }

int LMontMulMasked(uint32_t *a, const uint32_t *B, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    uint32_t aa[kMaxWords], mm[kMaxWords], r[kMaxWords];
    to_le(mm, m, n);
    if (is_zero_le(mm, n)) return 1;
    to_le(aa, a, n);
    // Operand word i (little-endian) is interface word n-1-i of both halves.
    mont_mul_le(
        r, aa, [&](int i) { return static_cast<uint32_t>(B[n - 1 - i] + B[2 * n - 1 - i]); }, mm,
        m[n], n);
    from_le(a, r, n);
    wipe(aa, sizeof aa);
    wipe(r, sizeof r);
    return 0;
}

int LPower(const uint32_t *base, const uint32_t *exp, uint32_t *dst, int to_int, const uint32_t *m,
           int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    uint32_t T[kMaxWords + 1], B[kMaxWords + 1], E[kMaxWords];
    std::memcpy(B, base, sizeof(uint32_t) * static_cast<unsigned>(n));
    std::memcpy(E, exp, sizeof(uint32_t) * static_cast<unsigned>(n));
    std::memcpy(T, one_of(n), sizeof(uint32_t) * static_cast<unsigned>(n));
    if (LToMont(T, T, m, n) != 0) return 1;
    bool started = false;
    for (int i = 0; i < 32 * n; ++i) {
        const uint32_t bit = (E[i >> 5] >> (31 - (i & 31))) & 1;
        if (started) LMontSqr(T, m, n);
        if (bit != 0) {
            LMontMul(T, B, m, n);
            started = true;
        }
    }
    if (to_int != 0) LMontMul(T, one_of(n), m, n);
    std::memcpy(dst, T, sizeof(uint32_t) * static_cast<unsigned>(n));
    wipe(T, sizeof T);
    wipe(B, sizeof B);
    wipe(E, sizeof E);
    return 0;
}

}  // namespace tavel::bignum
