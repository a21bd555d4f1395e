// Fixed-base and joint scalar multiplication on the built-in curve
// (a = 7, p = 2^255 + 0x431, prime order q), in the plain form of the field
// (values without the Montgomery factor; the public key is moved in, the
// result x comes out directly).
//
// Only the affine x of the result is used by the callers, so the formulas
// here are free to differ from the exported building blocks: Jacobian
// doubling with 1M + 8S, mixed addition with 7M + 4S (Bernstein-Lange).
#include "fixed_base.hpp"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "curve.hpp"
#include "../frame/frame.hpp"
#include "sign2001.hpp"

namespace tavel::sign2001 {

namespace {

constexpr GostPlain kM{};

TAVEL_FE_INLINE void add(Fe &r, const Fe &a, const Fe &b) noexcept { fe_add(kM, r, a, b); }
TAVEL_FE_INLINE void sub(Fe &r, const Fe &a, const Fe &b) noexcept { fe_sub(kM, r, a, b); }
TAVEL_FE_INLINE void mul(Fe &r, const Fe &a, const Fe &b) noexcept { fe_mul(kM, r, a, b); }
TAVEL_FE_INLINE void sqr(Fe &r, const Fe &a) noexcept { fe_sqr(kM, r, a); }

// P := 2P. A point with Z = 0 stays at infinity.
void dbl(JPt &P) noexcept {
    Fe XX, YY, YYYY, ZZ, S, M, T, t;
    sqr(XX, P.X);
    sqr(YY, P.Y);
    sqr(YYYY, YY);
    sqr(ZZ, P.Z);
    add(t, P.X, YY);
    sqr(S, t);
    sub(S, S, XX);
    sub(S, S, YYYY);
    add(S, S, S);
    sqr(t, ZZ);  // a * Z^4 with a = 7: 8t - t
    Fe t8;
    add(t8, t, t);
    add(t8, t8, t8);
    add(t8, t8, t8);
    sub(t, t8, t);
    add(M, XX, XX);
    add(M, M, XX);
    add(M, M, t);
    sqr(T, M);
    sub(T, T, S);
    sub(T, T, S);
    Fe Z3;
    add(Z3, P.Y, P.Z);
    sqr(Z3, Z3);
    sub(Z3, Z3, YY);
    sub(Z3, Z3, ZZ);
    sub(t, S, T);
    mul(t, M, t);
    add(YYYY, YYYY, YYYY);
    add(YYYY, YYYY, YYYY);
    add(YYYY, YYYY, YYYY);
    sub(P.Y, t, YYYY);
    P.X = T;
    P.Z = Z3;
}

// P := P + (x, y) for an affine point, P not at infinity. Returns H, which
// is zero exactly when the x of both points agree (equal or opposite points,
// for which the result is not the sum).
Fe madd(JPt &P, const Fe &x2, const Fe &y2) noexcept {
    Fe Z1Z1, U2, S2, H, HH, I, J, rr, V, t;
    sqr(Z1Z1, P.Z);
    mul(U2, x2, Z1Z1);
    mul(S2, y2, P.Z);
    mul(S2, S2, Z1Z1);
    sub(H, U2, P.X);
    sqr(HH, H);
    add(I, HH, HH);
    add(I, I, I);
    mul(J, H, I);
    sub(rr, S2, P.Y);
    add(rr, rr, rr);
    mul(V, P.X, I);
    Fe X3;
    sqr(X3, rr);
    sub(X3, X3, J);
    sub(X3, X3, V);
    sub(X3, X3, V);
    sub(t, V, X3);
    mul(t, rr, t);
    Fe Y1J;
    mul(Y1J, P.Y, J);
    add(Y1J, Y1J, Y1J);
    Fe Z3;
    add(Z3, P.Z, H);
    sqr(Z3, Z3);
    sub(Z3, Z3, Z1Z1);
    sub(Z3, Z3, HH);
    sub(P.Y, t, Y1J);
    P.X = X3;
    P.Z = Z3;
    return H;
}

// madd on two independent pairs in lockstep: the products of one addition
// run while the other waits for its operands.
void madd2(JPt *P, const Fe *x2, const Fe *y2, Fe *H) noexcept {
    Fe Z1Z1[2], U2[2], S2[2], HH[2], I[2], J[2], rr[2], V[2], t[2], X3[2], Y1J[2], Z3[2];
    for (int l = 0; l < 2; ++l) sqr(Z1Z1[l], P[l].Z);
    for (int l = 0; l < 2; ++l) mul(U2[l], x2[l], Z1Z1[l]);
    for (int l = 0; l < 2; ++l) mul(S2[l], y2[l], P[l].Z);
    for (int l = 0; l < 2; ++l) sub(H[l], U2[l], P[l].X);
    for (int l = 0; l < 2; ++l) mul(S2[l], S2[l], Z1Z1[l]);
    for (int l = 0; l < 2; ++l) sqr(HH[l], H[l]);
    for (int l = 0; l < 2; ++l) {
        sub(rr[l], S2[l], P[l].Y);
        add(rr[l], rr[l], rr[l]);
        add(I[l], HH[l], HH[l]);
        add(I[l], I[l], I[l]);
        add(Z3[l], P[l].Z, H[l]);
    }
    for (int l = 0; l < 2; ++l) mul(J[l], H[l], I[l]);
    for (int l = 0; l < 2; ++l) mul(V[l], P[l].X, I[l]);
    for (int l = 0; l < 2; ++l) sqr(X3[l], rr[l]);
    for (int l = 0; l < 2; ++l) sqr(Z3[l], Z3[l]);
    for (int l = 0; l < 2; ++l) mul(Y1J[l], P[l].Y, J[l]);
    for (int l = 0; l < 2; ++l) {
        sub(X3[l], X3[l], J[l]);
        sub(X3[l], X3[l], V[l]);
        sub(X3[l], X3[l], V[l]);
        sub(t[l], V[l], X3[l]);
    }
    for (int l = 0; l < 2; ++l) mul(t[l], rr[l], t[l]);
    for (int l = 0; l < 2; ++l) {
        add(Y1J[l], Y1J[l], Y1J[l]);
        sub(Z3[l], Z3[l], Z1Z1[l]);
        sub(Z3[l], Z3[l], HH[l]);
        sub(P[l].Y, t[l], Y1J[l]);
        P[l].X = X3[l];
        P[l].Z = Z3[l];
    }
}

// P := P + Q, both Jacobian, any points (infinity: Z = 0). Variable time.
void add_full(JPt &P, const JPt &Q) noexcept {
    if (fe_is_zero(Q.Z)) return;
    if (fe_is_zero(P.Z)) {
        P = Q;
        return;
    }
    Fe Z1Z1, Z2Z2, U1, U2, S1, S2, H, I, J, rr, V, t;
    sqr(Z1Z1, P.Z);
    sqr(Z2Z2, Q.Z);
    mul(U1, P.X, Z2Z2);
    mul(U2, Q.X, Z1Z1);
    mul(S1, P.Y, Q.Z);
    mul(S1, S1, Z2Z2);
    mul(S2, Q.Y, P.Z);
    mul(S2, S2, Z1Z1);
    sub(H, U2, U1);
    sub(rr, S2, S1);
    if (fe_is_zero(H)) {
        if (fe_is_zero(rr)) {
            dbl(P);
        } else {
            P.Z = Fe{};
        }
        return;
    }
    add(I, H, H);
    sqr(I, I);
    mul(J, H, I);
    add(rr, rr, rr);
    mul(V, U1, I);
    Fe X3;
    sqr(X3, rr);
    sub(X3, X3, J);
    sub(X3, X3, V);
    sub(X3, X3, V);
    sub(t, V, X3);
    mul(t, rr, t);
    mul(S1, S1, J);
    add(S1, S1, S1);
    Fe Z3;
    add(Z3, P.Z, Q.Z);
    sqr(Z3, Z3);
    sub(Z3, Z3, Z1Z1);
    sub(Z3, Z3, Z2Z2);
    mul(Z3, Z3, H);
    sub(P.Y, t, S1);
    P.X = X3;
    P.Z = Z3;
}

// P := P + (x, y), any P. Variable time.
void madd_full(JPt &P, const Fe &x, const Fe &y) noexcept {
    if (fe_is_zero(P.Z)) {
        P.X = x;
        P.Y = y;
        P.Z = fe_one(kM);
        return;
    }
    const JPt save = P;
    const Fe H = madd(P, x, y);
    if (!fe_is_zero(H)) return;
    JPt Q{x, y, fe_one(kM)};
    P = save;
    add_full(P, Q);  // takes the doubling or infinity branch
}

// Signed digit i (odd, -63..63) of the regular 6-bit recoding of an odd
// scalar k held in little-endian 32-bit words (nine, the top one for k + q):
// bits 6i .. 6i+6 with bit 6i forced to one, minus 64; the last digit is the
// rest, forced odd.
inline int digit(const uint32_t *kw, int i) noexcept {
    const int pos = 6 * i;
    const uint64_t two = kw[pos >> 5] | (static_cast<uint64_t>(kw[(pos >> 5) + 1]) << 32);
    const uint32_t bits = static_cast<uint32_t>(two >> (pos & 31));
    if (i == kTableWindows - 1) return static_cast<int>((bits & 63u) | 1u);
    return static_cast<int>((bits & 127u) | 1u) - 64;
}

// Little-endian 32-bit words of an interface number, with a zero tenth word.
inline void to_le_words(uint32_t *le, const uint32_t *w) noexcept {
    for (int i = 0; i < 8; ++i) le[i] = w[7 - i];
    le[8] = 0;
    le[9] = 0;
}

// Table entry (2j+1)*2^(6i)*P selected in constant time: every entry of the
// row is read and kept by a mask.
inline void lookup_ct_generic(int i, uint32_t j, Fe &x, Fe &y) noexcept {
    x = Fe{};
    y = Fe{};
    const AffinePt *row = kBaseTable[i];
    for (uint32_t e = 0; e < static_cast<uint32_t>(kTableEntries); ++e) {
        const limb m = limb{0} - static_cast<limb>((static_cast<uint32_t>(e ^ j) - 1u) >> 31);
        for (int l = 0; l < kLimbs; ++l) {
            x.v[l] |= row[e].x.v[l] & m;
            y.v[l] |= row[e].y.v[l] & m;
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_LOOKUP_SIMD 1
// The same with 16-byte (SSE2) and 32-byte (AVX2) words.
inline void lookup_ct_sse2(int i, uint32_t j, Fe &x, Fe &y) noexcept {
    const __m128i *row = reinterpret_cast<const __m128i *>(kBaseTable[i]);
    const __m128i want = _mm_set1_epi32(static_cast<int>(j));
    __m128i idx = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    for (int e = 0; e < kTableEntries; ++e) {
        const __m128i m = _mm_cmpeq_epi32(idx, want);
        a0 = _mm_or_si128(a0, _mm_and_si128(m, _mm_load_si128(row + 4 * e)));
        a1 = _mm_or_si128(a1, _mm_and_si128(m, _mm_load_si128(row + 4 * e + 1)));
        a2 = _mm_or_si128(a2, _mm_and_si128(m, _mm_load_si128(row + 4 * e + 2)));
        a3 = _mm_or_si128(a3, _mm_and_si128(m, _mm_load_si128(row + 4 * e + 3)));
        idx = _mm_add_epi32(idx, one);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(x.v), a0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(x.v) + 1, a1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(y.v), a2);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(y.v) + 1, a3);
}

__attribute__((target("avx2"))) void lookup_ct_avx2(int i, uint32_t j, Fe &x, Fe &y) noexcept {
    const __m256i *row = reinterpret_cast<const __m256i *>(kBaseTable[i]);
    const __m256i want = _mm256_set1_epi32(static_cast<int>(j));
    __m256i idx = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    __m256i a0 = _mm256_setzero_si256(), a1 = a0;
    for (int e = 0; e < kTableEntries; ++e) {
        const __m256i m = _mm256_cmpeq_epi32(idx, want);
        a0 = _mm256_or_si256(a0, _mm256_and_si256(m, _mm256_load_si256(row + 2 * e)));
        a1 = _mm256_or_si256(a1, _mm256_and_si256(m, _mm256_load_si256(row + 2 * e + 1)));
        idx = _mm256_add_epi32(idx, one);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(x.v), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(y.v), a1);
}

bool detect_avx2() noexcept {
    __builtin_cpu_init();  // may run before the run-time library's own initialisation
    return __builtin_cpu_supports("avx2") != 0;
}

const bool kHaveAvx2 = detect_avx2();
#endif

inline void lookup_ct(int i, uint32_t j, Fe &x, Fe &y) noexcept {
#if defined(TAVEL_LOOKUP_SIMD)
    static_assert(sizeof(AffinePt) == 64, "table entries of 64 bytes");
    if (kHaveAvx2) {
        lookup_ct_avx2(i, j, x, y);
    } else {
        lookup_ct_sse2(i, j, x, y);
    }
#else
    lookup_ct_generic(i, j, x, y);
#endif
}

}  // namespace

void table_lookup(int i, uint32_t j, Fe &x, Fe &y, int variant) noexcept {
#if defined(TAVEL_LOOKUP_SIMD)
    if (variant == 1) {
        lookup_ct_sse2(i, j, x, y);
        return;
    }
    if (variant == 2 && kHaveAvx2) {
        lookup_ct_avx2(i, j, x, y);
        return;
    }
#endif
    (void)variant;
    lookup_ct_generic(i, j, x, y);
}

bool base_mul_x(const uint32_t *k, uint32_t *x_out) noexcept {
    // x(k*P) = x((q-k)*P): an even k is replaced by the odd q - k.
    uint32_t kq[8], kw[10];
    std::memcpy(kq, LR34_10_2001_default_parms.q, sizeof kq);
    bignum::LSub(8, kq, k);
    const uint32_t odd = 0u - (k[7] & 1u);
    for (int i = 0; i < 8; ++i) kq[i] = (k[i] & odd) | (kq[i] & ~odd);
    to_le_words(kw, kq);

    // Two sums in lockstep, over the even and the odd windows, then added.
    JPt acc[2];
    Fe x[2], y[2], H[2];
    limb degenerate = 0;
    auto read = [&](int i, int l) {
        const int d = digit(kw, i);
        const uint32_t neg = static_cast<uint32_t>(d) >> 31;
        const uint32_t mag = static_cast<uint32_t>((d ^ -static_cast<int>(neg)) + static_cast<int>(neg));
        lookup_ct(i, (mag - 1) >> 1, x[l], y[l]);
        fe_cneg(kM, y[l], y[l], limb{0} - static_cast<limb>(neg));
    };
    for (int l = 0; l < 2; ++l) {
        read(l, l);
        acc[l].X = x[l];
        acc[l].Y = y[l];
        acc[l].Z = fe_one(kM);
    }
    int i = 2;
    for (; i + 1 < kTableWindows; i += 2) {
        read(i, 0);
        read(i + 1, 1);
        madd2(acc, x, y, H);
        degenerate |= (fe_is_zero(H[0]) || fe_is_zero(H[1])) ? 1u : 0u;
    }
    for (; i < kTableWindows; ++i) {
        read(i, 0);
        H[0] = madd(acc[0], x[0], y[0]);
        degenerate |= fe_is_zero(H[0]) ? 1u : 0u;
    }
    add_full(acc[0], acc[1]);  // exact for equal, opposite and any other points
    // x = X / Z^2
    static constexpr uint32_t e[8] = {0x80000000u, 0, 0, 0, 0, 0, 0, 0x0000042fu};
    Fe zi = fe_pow(kM, acc[0].Z, e);
    Fe t;
    sqr(t, zi);
    mul(t, acc[0].X, t);
    fe_store(x_out, t);
    wipe(kq, sizeof kq);
    wipe(kw, sizeof kw);
    wipe(acc, sizeof acc);
    wipe(x, sizeof x);
    wipe(y, sizeof y);
    wipe(H, sizeof H);
    wipe(&t, sizeof t);
    wipe(&zi, sizeof zi);
    return degenerate == 0;
}

bool public_key_usable(const LCuPoint *Q) noexcept {
    const JPt Pm = pt_load(Q);
    if (!pt_canonical(Pm) || fe_is_zero(Pm.Z)) return false;
    const JPt P = pt_to_plain(Pm);
    // Y^2 = X^3 + a X Z^4 + b Z^6
    Fe z2, z4, z6, lhs, rhs, t;
    sqr(z2, P.Z);
    sqr(z4, z2);
    mul(z6, z4, z2);
    sqr(lhs, P.Y);
    sqr(rhs, P.X);
    mul(t, fe_to_plain(fe_load(LR34_10_2001_default_parms.a_mont)), z4);
    add(rhs, rhs, t);
    mul(rhs, rhs, P.X);
    mul(t, fe_to_plain(fe_load(LR34_10_2001_default_parms.b_mont)), z6);
    add(rhs, rhs, t);
    return fe_equal(lhs, rhs);
}

bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const LCuPoint *Qp,
                       const uint32_t *r) noexcept {
    // Odd multiples Q, 3Q, ..., 15Q.
    JPt tab[8];
    tab[0] = pt_to_plain(pt_load(Qp));
    JPt twice = tab[0];
    dbl(twice);
    for (int i = 1; i < 8; ++i) {
        tab[i] = tab[i - 1];
        add_full(tab[i], twice);
    }
    // Width-5 NAF of z2.
    int8_t naf[258];
    int top = -1;
    {
        uint32_t k[9];
        for (int i = 0; i < 8; ++i) k[i] = z2[7 - i];
        k[8] = 0;
        int pos = 0;
        auto nonzero = [&] {
            uint32_t a = 0;
            for (uint32_t w : k) a |= w;
            return a != 0;
        };
        while (nonzero()) {
            int d = 0;
            if ((k[0] & 1u) != 0) {
                d = static_cast<int>(k[0] & 31u);
                if (d > 16) d -= 32;
                // k -= d
                if (d > 0) {
                    uint64_t br = static_cast<uint32_t>(d);
                    for (int i = 0; i < 9 && br != 0; ++i) {
                        const uint64_t v = static_cast<uint64_t>(k[i]) - br;
                        k[i] = static_cast<uint32_t>(v);
                        br = (v >> 63) & 1u;
                    }
                } else {
                    uint64_t c = static_cast<uint32_t>(-d);
                    for (int i = 0; i < 9 && c != 0; ++i) {
                        const uint64_t v = static_cast<uint64_t>(k[i]) + c;
                        k[i] = static_cast<uint32_t>(v);
                        c = v >> 32;
                    }
                }
            }
            naf[pos] = static_cast<int8_t>(d);
            if (d != 0) top = pos;
            ++pos;
            for (int i = 0; i < 8; ++i) k[i] = (k[i] >> 1) | (k[i + 1] << 31);
            k[8] >>= 1;
        }
    }
    JPt acc{};
    for (int i = top; i >= 0; --i) {
        if (i != top) dbl(acc);
        const int d = naf[i];
        if (d > 0) {
            add_full(acc, tab[d >> 1]);
        } else if (d < 0) {
            JPt n = tab[(-d) >> 1];
            fe_neg(kM, n.Y, n.Y);
            add_full(acc, n);
        }
    }
    // z1*P from the table: z1 made odd by adding q.
    uint32_t kw[10];
    to_le_words(kw, z1);
    if ((kw[0] & 1u) == 0) {
        uint64_t c = 0;
        const uint32_t *q = LR34_10_2001_default_parms.q;
        for (int i = 0; i < 8; ++i) {
            c += static_cast<uint64_t>(kw[i]) + q[7 - i];
            kw[i] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        kw[8] = static_cast<uint32_t>(c);
    }
    for (int i = 0; i < kTableWindows; ++i) {
        const int d = digit(kw, i);
        const AffinePt &e = kBaseTable[i][((d < 0 ? -d : d) - 1) >> 1];
        Fe y = e.y;
        if (d < 0) fe_neg(kM, y, y);
        madd_full(acc, e.x, y);
    }
    // x == r with x below p < q: X == r * Z^2.
    if (fe_is_zero(acc.Z)) return false;
    const Fe p = modulus_of(kM);
    const Fe rv = fe_load(r);
    if (lt_mask(rv, p) == 0) return false;
    Fe rm, z2s;
    sqr(z2s, acc.Z);
    rm = rv;
    mul(rm, rm, z2s);
    return fe_equal(rm, acc.X);
}

void inv_mod_q(const uint32_t *e, uint32_t *v) noexcept {
    // Binary extended Euclid on public values (variable time): u = x1*e and
    // w = x2*e (mod q) throughout, x1 and x2 in [0, q). Each step subtracts
    // the smaller odd number from the larger and removes all the factors two
    // at once, dividing its coefficient by 2^s modulo q in one Montgomery
    // step.
    constexpr int n = kLimbs;
    const Fe qf = fe_load(LR34_10_2001_default_parms.q);
    const limb qinv = neg_inverse(qf.v[0]);  // -q^-1 mod 2^LB
    Fe u = fe_load(e), w = qf, x1 = fe_small(1), x2 = Fe{};
    if (fe_is_zero(u)) {  // not reached: e is in [1, q-1]
        fe_store(v, u);
        return;
    }
    auto is_one = [](const Fe &a) {
        limb acc = a.v[0] ^ 1u;
        for (int i = 1; i < n; ++i) acc |= a.v[i];
        return acc == 0;
    };
    // a /= 2^s for the trailing zeros of a (a != 0), x /= 2^s (mod q).
    auto strip = [&](Fe &a, Fe &x) {
        while ((a.v[0] & 1u) == 0) {
            int s = kLimbBits - 1;  // a whole zero limb: in steps of LB - 1 bits
            if (a.v[0] != 0) {
#if defined(__GNUC__) || defined(__clang__)
                s = kLimbBits == 64 ? __builtin_ctzll(a.v[0]) : __builtin_ctz(static_cast<uint32_t>(a.v[0]));
#else
                s = 0;
                for (limb t = a.v[0]; (t & 1u) == 0; t >>= 1) ++s;
#endif
            }
            for (int i = 0; i < n - 1; ++i) a.v[i] = (a.v[i] >> s) | (a.v[i + 1] << (kLimbBits - s));
            a.v[n - 1] >>= s;
            // x + k*q is divisible by 2^s for k = x * (-q^-1) mod 2^s
            const limb k = (x.v[0] * qinv) & ((limb{1} << s) - 1u);
            limb t[n + 1], c = 0;
            for (int i = 0; i < n; ++i) {
                const dlimb p = static_cast<dlimb>(k) * qf.v[i] + x.v[i] + c;
                t[i] = static_cast<limb>(p);
                c = static_cast<limb>(p >> kLimbBits);
            }
            t[n] = c;
            for (int i = 0; i < n; ++i) x.v[i] = (t[i] >> s) | (t[i + 1] << (kLimbBits - s));
            Fe d;  // below q + q/2: one subtraction
            if (sub_limbs(d.v, x.v, qf.v) == 0) x = d;
        }
    };
    strip(u, x1);
    while (!is_one(u) && !is_one(w)) {
        if (lt_mask(u, w) == 0) {
            sub_limbs(u.v, u.v, w.v);
            if (sub_limbs(x1.v, x1.v, x2.v) != 0) add_limbs(x1.v, x1.v, qf.v);
            if (fe_is_zero(u)) break;  // u = w = 1, caught above; not reached
            strip(u, x1);
        } else {
            sub_limbs(w.v, w.v, u.v);
            if (sub_limbs(x2.v, x2.v, x1.v) != 0) add_limbs(x2.v, x2.v, qf.v);
            strip(w, x2);
        }
    }
    fe_store(v, is_one(u) ? x1 : x2);
}

}  // namespace tavel::sign2001
