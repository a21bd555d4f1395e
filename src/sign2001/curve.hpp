// Jacobian point arithmetic on y^2 = x^3 + a*x + b over the field of a 2001
// context, in Montgomery form, on the 256-bit field routines.
//
// dub, add and power follow the IEEE 1363 A.10.4 / A.10.5 operation
// sequences step for step, so that their Jacobian coordinates are exactly
// those of the exported building blocks; the scalar multiplication runs
// every bit in the same time (the addition is always made and kept or
// dropped by a mask). power_reduced gives the same words by a rescheduled
// step for bases below p in the built-in field.
#pragma once

#include <cstdint>

#include "../bignum/bignum.hpp"
#include "field256.hpp"
#include "../frame/frame.hpp"
#include "inverse.hpp"
#include "tavel.h"

namespace tavel::sign2001 {

struct JPt {
    Fe X, Y, Z;
};

// The curve fields that the arithmetic reads, in limb form.
struct Curve {
    Fe a;        // a_mont
    Fe half;     // half_mont
    Fe r2;       // p_r2
    // a_mont is 7 and half_mont is 1/2 (both in Montgomery form) of the
    // built-in field: the products by them are exactly 7t and t/2.
    bool a_seven, half_exact;
    explicit Curve(const LR34_10_2001_ctx *ctx) noexcept;
};

// True when the context's p (with its constant word) is the built-in curve's.
bool is_gost_field(const LR34_10_2001_ctx *ctx) noexcept;

// Calls f(m) with the modulus kind that fits the context's p.
template <class F>
inline auto with_field(const LR34_10_2001_ctx *ctx, F &&f) {
    if (is_gost_field(ctx)) return f(ModGost{});
    return f(ModRt(ctx->p));
}

inline JPt pt_load(const LCuPoint *p) noexcept { return {fe_load(p->X), fe_load(p->Y), fe_load(p->Z)}; }
inline void pt_store(LCuPoint *p, const JPt &j) noexcept {
    fe_store(p->X, j.X);
    fe_store(p->Y, j.Y);
    fe_store(p->Z, j.Z);
}

// Coordinates moved between the Montgomery form of the built-in field and
// the plain form.
inline JPt pt_to_plain(const JPt &P) noexcept { return {fe_to_plain(P.X), fe_to_plain(P.Y), fe_to_plain(P.Z)}; }
inline JPt pt_from_plain(const JPt &P) noexcept {
    return {fe_from_plain(P.X), fe_from_plain(P.Y), fe_from_plain(P.Z)};
}
// Whether all three coordinates are below p of the built-in field.
inline bool pt_canonical(const JPt &P) noexcept {
    const Fe p = modulus_of(ModGost{});
    return (lt_mask(P.X, p) & lt_mask(P.Y, p) & lt_mask(P.Z, p)) != 0;
}

// The point at infinity as the arithmetic produces it: X = Y = the number 1
// moved into Montgomery form by p_r2, Z = 0.
template <class M>
inline void set_infinity(const M &m, const Curve &c, JPt &P) noexcept {
    if constexpr (M::kPlain) {
        P.X = fe_small(1);
    } else {
        fe_mul(m, P.X, fe_small(1), c.r2);
    }
    P.Y = P.X;
    P.Z = Fe{};
}

// Point := 2*point (A.10.4). Returns true when the result is the point at infinity.
template <class M>
inline bool dub(const M &m, const Curve &c, JPt &P) noexcept {
    if (fe_is_zero(P.Y) || fe_is_zero(P.Z)) {
        set_infinity(m, c, P);
        return true;
    }
    Fe t, M2, X2, Z3, Y2, S, X3, T, Y3;
    fe_sqr(m, t, P.Z);
    fe_sqr(m, t, t);
    if (M::kSpecial && c.a_seven) {
        Fe t8;
        fe_add(m, t8, t, t);
        fe_add(m, t8, t8, t8);
        fe_add(m, t8, t8, t8);
        fe_sub(m, t, t8, t);
    } else {
        fe_mul(m, t, t, c.a);
    }
    fe_sqr(m, X2, P.X);
    fe_add(m, M2, X2, X2);
    fe_add(m, M2, M2, X2);
    fe_add(m, M2, M2, t);
    fe_mul(m, Z3, P.Z, P.Y);
    fe_add(m, Z3, Z3, Z3);
    fe_sqr(m, Y2, P.Y);
    fe_mul(m, S, P.X, Y2);
    fe_add(m, S, S, S);
    fe_add(m, S, S, S);
    fe_sqr(m, X3, M2);
    fe_sub(m, X3, X3, S);
    fe_sub(m, X3, X3, S);
    fe_sqr(m, T, Y2);
    fe_add(m, T, T, T);
    fe_add(m, T, T, T);
    fe_add(m, T, T, T);
    fe_sub(m, Y3, S, X3);
    fe_mul(m, Y3, Y3, M2);
    fe_sub(m, Y3, Y3, T);
    P.X = X3;
    P.Y = Y3;
    P.Z = Z3;
    return false;
}

// Whether Z_Q is the Montgomery form of one: Z_Q * R^-1 == 1.
template <class M>
inline bool z_is_one(const M &m, const Fe &z) noexcept {
    if constexpr (M::kPlain) return fe_equal(z, fe_small(1));
    Fe t;
    fe_mul(m, t, z, fe_small(1));
    return fe_equal(t, fe_small(1));
}

// Point := point + Q (A.10.5); Q only read (may be P). Returns true when the
// result is the point at infinity.
template <class M>
inline bool add(const M &m, const Curve &c, JPt &P, const JPt &Q, bool q_is_one) noexcept {
    Fe t, U1, S1, U2, S2, W, R;
    if (!q_is_one) {
        fe_sqr(m, t, Q.Z);
        fe_mul(m, U1, P.X, t);
        fe_mul(m, t, t, Q.Z);
        fe_mul(m, S1, P.Y, t);
    } else {
        U1 = P.X;
        S1 = P.Y;
    }
    fe_sqr(m, t, P.Z);
    fe_mul(m, U2, Q.X, t);
    fe_mul(m, t, t, P.Z);
    fe_mul(m, S2, Q.Y, t);
    fe_sub(m, W, U1, U2);
    fe_sub(m, R, S1, S2);
    if (fe_is_zero(W)) {
        if (fe_is_zero(R)) return dub(m, c, P);
        set_infinity(m, c, P);
        return true;
    }
    Fe T, Mm, Z3, W2, W3, TW2, X3, V, Y3, t2;
    fe_add(m, T, U1, U1);
    fe_sub(m, T, T, W);
    fe_add(m, Mm, S1, S1);
    fe_sub(m, Mm, Mm, R);
    Z3 = P.Z;
    if (!q_is_one) fe_mul(m, Z3, Z3, Q.Z);
    fe_mul(m, Z3, Z3, W);
    fe_sqr(m, W2, W);
    fe_mul(m, W3, W, W2);
    fe_mul(m, TW2, W2, T);
    fe_sqr(m, X3, R);
    fe_sub(m, X3, X3, TW2);
    V = TW2;
    fe_sub(m, V, V, X3);
    fe_sub(m, V, V, X3);
    fe_mul(m, Y3, R, V);
    fe_mul(m, t2, W3, Mm);
    fe_sub(m, Y3, Y3, t2);
    if (M::kSpecial && c.half_exact) {
        fe_half(m, Y3, Y3);
    } else {
        fe_mul(m, Y3, Y3, c.half);
    }
    P.X = X3;
    P.Y = Y3;
    P.Z = Z3;
    return false;
}

inline void pt_cmov(JPt &r, const JPt &a, limb mask) noexcept {
    fe_cmov(r.X, a.X, mask);
    fe_cmov(r.Y, a.Y, mask);
    fe_cmov(r.Z, a.Z, mask);
}

// result = k*base by double-and-add from the first set bit of k (k as eight
// interface words). Every bit costs one doubling and one addition; the
// addition is kept only for set bits. Returns true when a kept step produced
// the point at infinity (the flags word then becomes 0x80). k = 0 gives the
// point at infinity.
template <class M>
inline bool power(const M &m, const Curve &c, const JPt &base, const uint32_t *k, JPt &result) noexcept {
    const bool q_one = z_is_one(m, base.Z);
    JPt acc = base, d, s, next;  // multiples of the base by leading bits of k: wiped below
    limb started = 0;  // all ones once the first set bit has been seen
    limb inf = 0;
    for (int i = 0; i < 256; ++i) {
        const limb bit = limb{0} - static_cast<limb>((k[i >> 5] >> (31 - (i & 31))) & 1u);
        d = acc;
        const limb dinf = limb{0} - static_cast<limb>(dub(m, c, d));
        s = d;
        const limb sinf = limb{0} - static_cast<limb>(add(m, c, s, base, q_one));
        // started: acc := bit ? d + base : d; not started: acc stays base.
        next = d;
        pt_cmov(next, s, bit);
        const limb ninf = (dinf & ~bit) | ((dinf | sinf) & bit);
        pt_cmov(acc, next, started);
        inf |= ninf & started;
        started |= bit;
    }
    if (started == 0) {
        set_infinity(m, c, acc);
        inf = ~limb{0};
    }
    result = acc;
    wipe(&acc, sizeof acc);
    wipe(&d, sizeof d);
    wipe(&s, sizeof s);
    wipe(&next, sizeof next);
    return inf != 0;
}

// ---- the same double-and-add on fully reduced values, rescheduled --------
//
// Every value of dub and add is a field element below p when the base point
// is, so any way of computing an element gives the same words. One bit's
// doubling and addition are written as one step in order of readiness: the
// products that depend only on what is already known sit next to each other
// (the processor overlaps them), a few terms are rewritten (2*U1 - W as
// U1 + U2, 2*S1 - R as S1 + S2, S2 = (Y_Q*Z3)*Z3^2), the small multiples
// and their sums take one reduction each, and the products by the base's
// Z^2 and Z^3 are made once.

namespace detail {

#if defined(TAVEL_FE64)
TAVEL_FE_INLINE limb lc_adc(limb c, limb a, limb b, limb &r) noexcept {
    return adc64(static_cast<u8c>(c), a, b, r);
}
TAVEL_FE_INLINE limb lc_sbb(limb c, limb a, limb b, limb &r) noexcept {
    return sbb64(static_cast<u8c>(c), a, b, r);
}
#else
TAVEL_FE_INLINE limb lc_adc(limb c, limb a, limb b, limb &r) noexcept {
    const dlimb s = static_cast<dlimb>(a) + b + c;
    r = static_cast<limb>(s);
    return static_cast<limb>(s >> kLimbBits);
}
TAVEL_FE_INLINE limb lc_sbb(limb c, limb a, limb b, limb &r) noexcept {
    const dlimb d = static_cast<dlimb>(a) - b - c;
    r = static_cast<limb>(d);
    return static_cast<limb>(d >> kLimbBits) & 1u;
}
#endif

constexpr limb kTop = limb{1} << (kLimbBits - 1);

// r (kLimbs + 1 limbs) = a * k for a small k: the low and high halves of the
// limb products added on one carry chain.
TAVEL_FE_INLINE void times_small(limb *r, const limb *a, unsigned k) noexcept {
    limb lo[kLimbs], hi[kLimbs];
    for (int i = 0; i < kLimbs; ++i) {
        const dlimb p = static_cast<dlimb>(a[i]) * k;
        lo[i] = static_cast<limb>(p);
        hi[i] = static_cast<limb>(p >> kLimbBits);
    }
    r[0] = lo[0];
    limb c = 0;
    for (int i = 1; i < kLimbs; ++i) c = lc_adc(c, lo[i], hi[i - 1], r[i]);
    r[kLimbs] = hi[kLimbs - 1] + c;
}

// r = v mod p for p = 2^255 + 0x431 and v = hi*2^256 + (v0..), hi below
// 2^16: with q = v >> 255, v - q*p = (v mod 2^255) - q*0x431 lies in
// (-p, p), and one masked addition of p brings it into [0, p).
TAVEL_FE_INLINE void gost_fold(Fe &r, const limb *v, limb hi) noexcept {
    const limb q = (hi << 1) | (v[kLimbs - 1] >> (kLimbBits - 1));
    limb d[kLimbs];
    limb br = lc_sbb(0, v[0], q * 0x431u, d[0]);
    for (int i = 1; i < kLimbs - 1; ++i) br = lc_sbb(br, v[i], 0, d[i]);
    br = lc_sbb(br, v[kLimbs - 1] & (kTop - 1), 0, d[kLimbs - 1]);
    const limb mk = limb{0} - br;
    limb c = lc_adc(0, d[0], mk & 0x431u, r.v[0]);
    for (int i = 1; i < kLimbs - 1; ++i) c = lc_adc(c, d[i], 0, r.v[i]);
    lc_adc(c, d[kLimbs - 1], mk & kTop, r.v[kLimbs - 1]);
}

}  // namespace detail

// r = (KA*a + KB*b) mod p, or (KA*a - KB*b) mod p when Neg (as KA*a +
// KB*(2p - b)), in the built-in field, for any 256-bit a and b: the same
// element as the chain of fe_add and fe_sub it replaces, with one reduction.
template <unsigned KA, unsigned KB, bool Neg>
TAVEL_FE_INLINE void gost_lin_c(Fe &r, const Fe &a, const Fe &b) noexcept {
    static_assert(KA + 2 * KB <= 31, "the sum must stay below 2^260");
    limb bb[kLimbs], b4 = 0;
    if constexpr (Neg) {  // 2p - b = 2^256 + 0x862 - b, in (0, 2p]
        limb br = detail::lc_sbb(0, limb{0x862}, b.v[0], bb[0]);
        for (int i = 1; i < kLimbs; ++i) br = detail::lc_sbb(br, 0, b.v[i], bb[i]);
        b4 = 1 - br;
    } else {
        for (int i = 0; i < kLimbs; ++i) bb[i] = b.v[i];
    }
    limb v[kLimbs], va[kLimbs + 1], vb[kLimbs + 1];
    detail::times_small(va, a.v, KA);
    detail::times_small(vb, bb, KB);
    limb c = detail::lc_adc(0, va[0], vb[0], v[0]);
    for (int i = 1; i < kLimbs; ++i) c = detail::lc_adc(c, va[i], vb[i], v[i]);
    detail::gost_fold(r, v, va[kLimbs] + vb[kLimbs] + b4 * KB + c);
}

#if defined(TAVEL_FE_PLAIN_ASM)
namespace detail {
// The same with mulx/adcx/adox: v = KB*n (n = b, or 2p - b = 2^256 + 0x862 - b
// for Neg, its 2^256 word in v4), plus KA*a on the two carry chains, then the
// fold of gost_fold (v4 stays small for any 256-bit operands).
template <unsigned KA, unsigned KB, bool Neg>
TAVEL_FE_INLINE void gost_lin_asm(Fe &r, const Fe &a, const Fe &b) noexcept {
    static_assert(KA + 2 * KB <= 31 && KA > 0 && KB > 0, "the sum must stay below 2^260");
    uint64_t n0, n1, n2, n3, v4, h0, h1;
    if constexpr (Neg) {
        __asm__("movl $0x862, %k[n0]\n\t"
                "subq %[b0], %[n0]\n\t"
                "movl $0, %k[n1]\n\t"
                "sbbq %[b1], %[n1]\n\t"
                "movl $0, %k[n2]\n\t"
                "sbbq %[b2], %[n2]\n\t"
                "movl $0, %k[n3]\n\t"
                "sbbq %[b3], %[n3]\n\t"
                "sbbq %[v4], %[v4]\n\t"
                "addq $1, %[v4]\n\t"  // the 2^256 word: 1 - borrow
                : [n0] "=&r"(n0), [n1] "=&r"(n1), [n2] "=&r"(n2), [n3] "=&r"(n3), [v4] "=&r"(v4)
                : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3])
                : "cc");
        if constexpr (KB != 1) v4 *= KB;
    } else {
        n0 = b.v[0];
        n1 = b.v[1];
        n2 = b.v[2];
        n3 = b.v[3];
        v4 = 0;
    }
    __asm__("movl %[kb], %%edx\n\t"
            "mulxq %[n0], %[n0], %[h0]\n\t"
            "mulxq %[n1], %[n1], %[h1]\n\t"
            "addq %[h0], %[n1]\n\t"
            "mulxq %[n2], %[n2], %[h0]\n\t"
            "adcq %[h1], %[n2]\n\t"
            "mulxq %[n3], %[n3], %[h1]\n\t"
            "adcq %[h0], %[n3]\n\t"
            "adcq %[h1], %[v4]\n\t"
            "movl %[ka], %%edx\n\t"
            "xorl %k[h0], %k[h0]\n\t"
            "mulxq %[a0], %[h0], %[h1]\n\t"
            "adcxq %[h0], %[n0]\n\t"
            "adoxq %[h1], %[n1]\n\t"
            "mulxq %[a1], %[h0], %[h1]\n\t"
            "adcxq %[h0], %[n1]\n\t"
            "adoxq %[h1], %[n2]\n\t"
            "mulxq %[a2], %[h0], %[h1]\n\t"
            "adcxq %[h0], %[n2]\n\t"
            "adoxq %[h1], %[n3]\n\t"
            "mulxq %[a3], %[h0], %[h1]\n\t"
            "adcxq %[h0], %[n3]\n\t"
            "adoxq %[h1], %[v4]\n\t"
            "movl $0, %k[h0]\n\t"
            "adcxq %[h0], %[v4]\n\t"
            // q = v >> 255; (v mod 2^255) - q*0x431, plus p when negative
            "shldq $1, %[n3], %[v4]\n\t"
            "btrq $63, %[n3]\n\t"
            "imulq $0x431, %[v4], %[v4]\n\t"
            "subq %[v4], %[n0]\n\t"
            "sbbq $0, %[n1]\n\t"
            "sbbq $0, %[n2]\n\t"
            "sbbq $0, %[n3]\n\t"
            "sbbq %[h0], %[h0]\n\t"
            "movq %[h0], %[h1]\n\t"
            "andl $0x431, %k[h1]\n\t"
            "shlq $63, %[h0]\n\t"
            "addq %[h1], %[n0]\n\t"
            "adcq $0, %[n1]\n\t"
            "adcq $0, %[n2]\n\t"
            "adcq %[h0], %[n3]\n\t"
            : [n0] "+&r"(n0), [n1] "+&r"(n1), [n2] "+&r"(n2), [n3] "+&r"(n3), [v4] "+&r"(v4),
              [h0] "=&r"(h0), [h1] "=&r"(h1)
            : [a0] "m"(a.v[0]), [a1] "m"(a.v[1]), [a2] "m"(a.v[2]), [a3] "m"(a.v[3]), [ka] "i"(KA),
              [kb] "i"(KB)
            : "rdx", "cc");
    r.v[0] = n0;
    r.v[1] = n1;
    r.v[2] = n2;
    r.v[3] = n3;
}
}  // namespace detail
#endif

template <unsigned KA, unsigned KB, bool Neg>
TAVEL_FE_INLINE void gost_lin(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if (detail::have_adx) {
        detail::gost_lin_asm<KA, KB, Neg>(r, a, b);
        return;
    }
#endif
    gost_lin_c<KA, KB, Neg>(r, a, b);
}

// ---- products left partly reduced ---------------------------------------
// Inside the step a product that only feeds other products or gost_lin
// (both exact for any 256-bit operands) need not be below p: lazy_mul and
// lazy_sqr return a value below 2^256 congruent to the product, without the
// final comparison with p.
#if defined(TAVEL_FE_PLAIN_ASM)
namespace detail {
// After the rows (t0..t7 = H*2^256 + L): D = L - 0x862*H with its words
// above 2^256 (t7 = their count) folded once more as + t7*0x862; y is the
// carry out of 2^256 of that sum (the value is then 2^256 + t0..t3, below
// 2^256 + 2^24).
#define TAVEL_CURVE_LAZY_FOLD \
        "movl $0x862, %%edx\n\t" \
        "mulxq %[t4], %[x], %[t4]\n\t" \
        "mulxq %[t5], %[y], %[t5]\n\t" \
        "addq %[t4], %[y]\n\t" \
        "mulxq %[t6], %[t4], %[t6]\n\t" \
        "adcq %[t5], %[t4]\n\t" \
        "mulxq %[t7], %[t5], %[t7]\n\t" \
        "adcq %[t6], %[t5]\n\t" \
        "adcq $0, %[t7]\n\t" \
        "subq %[x], %[t0]\n\t" \
        "sbbq %[y], %[t1]\n\t" \
        "sbbq %[t4], %[t2]\n\t" \
        "sbbq %[t5], %[t3]\n\t" \
        "adcq $0, %[t7]\n\t" \
        "imulq $0x862, %[t7], %[t7]\n\t" \
        "addq %[t7], %[t0]\n\t" \
        "adcq $0, %[t1]\n\t" \
        "adcq $0, %[t2]\n\t" \
        "adcq $0, %[t3]\n\t" \
        "sbbq %[y], %[y]\n\t" \
    ""

// 2^256 + r minus p, for the rare carry of the fold: r + 2^255 - 0x431
// (out of line: it stays out of the callers' register allocation).
#if defined(__GNUC__) || defined(__clang__)
__attribute__((noinline))
#endif
inline void lazy_carry(Fe &r) noexcept {
    const Fe k{{~uint64_t{0x430}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0} >> 1}};
    add_limbs(r.v, r.v, k.v);
}

TAVEL_FE_INLINE void lazy_mul_asm(Fe &r, const Fe &a, const Fe &b) noexcept {
    uint64_t t0, t1, t2, t3, t4, x, y;
    uint64_t d = b.v[0], t5 = b.v[1], t6 = b.v[2], t7 = b.v[3];
    __asm__(
        "mulxq %[a0], %[t0], %[t1]\n\t"
        "mulxq %[a1], %[x], %[t2]\n\t"
        "addq %[x], %[t1]\n\t"
        "mulxq %[a2], %[x], %[t3]\n\t"
        "adcq %[x], %[t2]\n\t"
        "mulxq %[a3], %[x], %[t4]\n\t"
        "adcq %[x], %[t3]\n\t"
        "adcq $0, %[t4]\n\t"
        "movq %[t5], %%rdx\n\t"
        "xorl %k[x], %k[x]\n\t"
        "mulxq %[a0], %[x], %[y]\n\t"
        "adcxq %[x], %[t1]\n\t"
        "adoxq %[y], %[t2]\n\t"
        "mulxq %[a1], %[x], %[y]\n\t"
        "adcxq %[x], %[t2]\n\t"
        "adoxq %[y], %[t3]\n\t"
        "mulxq %[a2], %[x], %[y]\n\t"
        "adcxq %[x], %[t3]\n\t"
        "adoxq %[y], %[t4]\n\t"
        "mulxq %[a3], %[x], %[t5]\n\t"
        "adcxq %[x], %[t4]\n\t"
        "movl $0, %k[x]\n\t"
        "adoxq %[x], %[t5]\n\t"
        "adcxq %[x], %[t5]\n\t"
        "movq %[t6], %%rdx\n\t"
        "xorl %k[x], %k[x]\n\t"
        "mulxq %[a0], %[x], %[y]\n\t"
        "adcxq %[x], %[t2]\n\t"
        "adoxq %[y], %[t3]\n\t"
        "mulxq %[a1], %[x], %[y]\n\t"
        "adcxq %[x], %[t3]\n\t"
        "adoxq %[y], %[t4]\n\t"
        "mulxq %[a2], %[x], %[y]\n\t"
        "adcxq %[x], %[t4]\n\t"
        "adoxq %[y], %[t5]\n\t"
        "mulxq %[a3], %[x], %[t6]\n\t"
        "adcxq %[x], %[t5]\n\t"
        "movl $0, %k[x]\n\t"
        "adoxq %[x], %[t6]\n\t"
        "adcxq %[x], %[t6]\n\t"
        "movq %[t7], %%rdx\n\t"
        "xorl %k[x], %k[x]\n\t"
        "mulxq %[a0], %[x], %[y]\n\t"
        "adcxq %[x], %[t3]\n\t"
        "adoxq %[y], %[t4]\n\t"
        "mulxq %[a1], %[x], %[y]\n\t"
        "adcxq %[x], %[t4]\n\t"
        "adoxq %[y], %[t5]\n\t"
        "mulxq %[a2], %[x], %[y]\n\t"
        "adcxq %[x], %[t5]\n\t"
        "adoxq %[y], %[t6]\n\t"
        "mulxq %[a3], %[x], %[t7]\n\t"
        "adcxq %[x], %[t6]\n\t"
        "movl $0, %k[x]\n\t"
        "adoxq %[x], %[t7]\n\t"
        "adcxq %[x], %[t7]\n\t"
        TAVEL_CURVE_LAZY_FOLD
        : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4),
          [t5] "+&r"(t5), [t6] "+&r"(t6), [t7] "+&r"(t7), [x] "=&r"(x), [y] "=&r"(y), "+&d"(d)
        : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3])
        : "cc");
    r.v[0] = t0;
    r.v[1] = t1;
    r.v[2] = t2;
    r.v[3] = t3;
    if (y != 0) lazy_carry(r);  // below 2^-230 for any operands
}

TAVEL_FE_INLINE void lazy_sqr_asm(Fe &r, const Fe &a) noexcept {
    uint64_t t0, t1, t2, t3, t4, t5, t6, t7, x, y;
    __asm__(
        "movq %[a0], %%rdx\n\t"
        "mulxq %[a1], %[t1], %[t2]\n\t"
        "mulxq %[a2], %[x], %[t3]\n\t"
        "addq %[x], %[t2]\n\t"
        "mulxq %[a3], %[x], %[t4]\n\t"
        "adcq %[x], %[t3]\n\t"
        "adcq $0, %[t4]\n\t"
        "movq %[a1], %%rdx\n\t"
        "xorl %k[x], %k[x]\n\t"
        "mulxq %[a2], %[x], %[y]\n\t"
        "adcxq %[x], %[t3]\n\t"
        "adoxq %[y], %[t4]\n\t"
        "mulxq %[a3], %[x], %[t5]\n\t"
        "adcxq %[x], %[t4]\n\t"
        "movl $0, %k[x]\n\t"
        "adoxq %[x], %[t5]\n\t"
        "adcxq %[x], %[t5]\n\t"
        "movq %[a2], %%rdx\n\t"
        "mulxq %[a3], %[x], %[t6]\n\t"
        "addq %[x], %[t5]\n\t"
        "adcq $0, %[t6]\n\t"
        "movq %[a0], %%rdx\n\t"
        "xorl %k[x], %k[x]\n\t"
        "mulxq %%rdx, %[t0], %[x]\n\t"
        "adcxq %[t1], %[t1]\n\t"
        "adoxq %[x], %[t1]\n\t"
        "movq %[a1], %%rdx\n\t"
        "mulxq %%rdx, %[x], %[y]\n\t"
        "adcxq %[t2], %[t2]\n\t"
        "adoxq %[x], %[t2]\n\t"
        "adcxq %[t3], %[t3]\n\t"
        "adoxq %[y], %[t3]\n\t"
        "movq %[a2], %%rdx\n\t"
        "mulxq %%rdx, %[x], %[y]\n\t"
        "adcxq %[t4], %[t4]\n\t"
        "adoxq %[x], %[t4]\n\t"
        "adcxq %[t5], %[t5]\n\t"
        "adoxq %[y], %[t5]\n\t"
        "movq %[a3], %%rdx\n\t"
        "mulxq %%rdx, %[x], %[y]\n\t"
        "adcxq %[t6], %[t6]\n\t"
        "adoxq %[x], %[t6]\n\t"
        "movl $0, %k[t7]\n\t"
        "adcxq %[t7], %[t7]\n\t"
        "adoxq %[y], %[t7]\n\t"
        TAVEL_CURVE_LAZY_FOLD
        : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4),
          [t5] "=&r"(t5), [t6] "=&r"(t6), [t7] "=&r"(t7), [x] "=&r"(x), [y] "=&r"(y)
        : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3])
        : "rdx", "cc");
    r.v[0] = t0;
    r.v[1] = t1;
    r.v[2] = t2;
    r.v[3] = t3;
    if (y != 0) lazy_carry(r);
}
#undef TAVEL_CURVE_LAZY_FOLD
}  // namespace detail
#endif

// r = a*b and r = a*a, congruent mod p and below 2^256 (fully reduced where
// the processor lacks the product instructions).
template <class M>
TAVEL_FE_INLINE void lazy_mul(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if constexpr (M::kPlain) {
        if (detail::have_adx) {
            detail::lazy_mul_asm(r, a, b);
            return;
        }
    }
#endif
    fe_mul(m, r, a, b);
}
template <class M>
TAVEL_FE_INLINE void lazy_sqr(const M &m, Fe &r, const Fe &a) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if constexpr (M::kPlain) {
        if (detail::have_adx) {
            detail::lazy_sqr_asm(r, a);
            return;
        }
    }
#endif
    fe_sqr(m, r, a);
}

// (a + b) mod p and (a - b) mod p for a and b below p.
TAVEL_FE_INLINE void gost_add(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_ASM)
    uint64_t s0 = a.v[0], s1 = a.v[1], s2 = a.v[2], s3 = a.v[3], d0, d1, d2, d3, c;
    const uint64_t top = uint64_t{1} << 63;
    __asm__("addq %[b0], %[s0]\n\t"
            "adcq %[b1], %[s1]\n\t"
            "adcq %[b2], %[s2]\n\t"
            "adcq %[b3], %[s3]\n\t"
            "movl $0, %k[c]\n\t"
            "adcq $0, %[c]\n\t"
            "movq %[s0], %[d0]\n\t"
            "movq %[s1], %[d1]\n\t"
            "movq %[s2], %[d2]\n\t"
            "movq %[s3], %[d3]\n\t"
            "subq $0x431, %[d0]\n\t"
            "sbbq $0, %[d1]\n\t"
            "sbbq $0, %[d2]\n\t"
            "sbbq %[top], %[d3]\n\t"
            "sbbq $0, %[c]\n\t"  // borrows (keep the sum) only for carry 0 and borrow 1
            "cmovncq %[d0], %[s0]\n\t"
            "cmovncq %[d1], %[s1]\n\t"
            "cmovncq %[d2], %[s2]\n\t"
            "cmovncq %[d3], %[s3]\n\t"
            : [s0] "+&r"(s0), [s1] "+&r"(s1), [s2] "+&r"(s2), [s3] "+&r"(s3), [d0] "=&r"(d0),
              [d1] "=&r"(d1), [d2] "=&r"(d2), [d3] "=&r"(d3), [c] "=&r"(c)
            : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3]), [top] "r"(top)
            : "cc");
    r.v[0] = s0;
    r.v[1] = s1;
    r.v[2] = s2;
    r.v[3] = s3;
#else
    limb s[kLimbs], d[kLimbs];
    limb c = detail::lc_adc(0, a.v[0], b.v[0], s[0]);
    for (int i = 1; i < kLimbs; ++i) c = detail::lc_adc(c, a.v[i], b.v[i], s[i]);
    limb br = detail::lc_sbb(0, s[0], 0x431u, d[0]);
    for (int i = 1; i < kLimbs - 1; ++i) br = detail::lc_sbb(br, s[i], 0, d[i]);
    br = detail::lc_sbb(br, s[kLimbs - 1], detail::kTop, d[kLimbs - 1]);
    // the sum minus p unless that borrowed past the carry
    const limb keep = limb{0} - (br & (c ^ 1u));
    select_limbs(r.v, keep, s, d);
#endif
}
TAVEL_FE_INLINE void gost_sub(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_ASM)
    uint64_t d0 = a.v[0], d1 = a.v[1], d2 = a.v[2], d3 = a.v[3], mk, m0;
    __asm__("subq %[b0], %[d0]\n\t"
            "sbbq %[b1], %[d1]\n\t"
            "sbbq %[b2], %[d2]\n\t"
            "sbbq %[b3], %[d3]\n\t"
            "sbbq %[mk], %[mk]\n\t"
            "movq %[mk], %[m0]\n\t"
            "andl $0x431, %k[m0]\n\t"
            "shlq $63, %[mk]\n\t"
            "addq %[m0], %[d0]\n\t"
            "adcq $0, %[d1]\n\t"
            "adcq $0, %[d2]\n\t"
            "adcq %[mk], %[d3]\n\t"
            : [d0] "+&r"(d0), [d1] "+&r"(d1), [d2] "+&r"(d2), [d3] "+&r"(d3), [mk] "=&r"(mk),
              [m0] "=&r"(m0)
            : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3])
            : "cc");
    r.v[0] = d0;
    r.v[1] = d1;
    r.v[2] = d2;
    r.v[3] = d3;
#else
    limb d[kLimbs];
    limb br = detail::lc_sbb(0, a.v[0], b.v[0], d[0]);
    for (int i = 1; i < kLimbs; ++i) br = detail::lc_sbb(br, a.v[i], b.v[i], d[i]);
    const limb mk = limb{0} - br;
    limb c = detail::lc_adc(0, d[0], mk & 0x431u, r.v[0]);
    for (int i = 1; i < kLimbs - 1; ++i) c = detail::lc_adc(c, d[i], 0, r.v[i]);
    detail::lc_adc(c, d[kLimbs - 1], mk & detail::kTop, r.v[kLimbs - 1]);
#endif
}

// The base of a scalar multiplication with the terms every bit reuses.
struct PowBase {
    Fe X, Y, Z;
    Fe z2, z3;  // Z^2 and Z^3 when Z is not one
};

// d := dub(P), s := add(d, Q) for P with Y and Z not zero and a step whose W
// is not zero, in the built-in field. Returns false (d and s unspecified)
// when P or W falls outside that, for the caller's exact path.
template <class M, bool QOne>
TAVEL_FE_INLINE bool dub_add_step(const M &m, const Curve &c, const JPt &P, const PowBase &Q, JPt &d,
                                  JPt &s) noexcept {
    static_assert(M::kSpecial, "the built-in field only");
    if (fe_is_zero(P.Y) || fe_is_zero(P.Z)) return false;
    // The products that only feed products, fe_x2 or gost_lin are left
    // partly reduced (lazy_*); every other value is below p.
    // level 1
    Fe zz, xx, yy, yz;
    lazy_sqr(m, zz, P.Z);
    lazy_sqr(m, xx, P.X);
    lazy_sqr(m, yy, P.Y);
    lazy_mul(m, yz, P.Y, P.Z);
    fe_x2(m, d.Z, yz);
    // level 2
    Fe z4, xyy, zsq, yqz, y4, zq;
    lazy_sqr(m, z4, zz);
    lazy_mul(m, xyy, P.X, yy);
    lazy_sqr(m, y4, yy);
    lazy_sqr(m, zsq, d.Z);  // Z^2 of the addition
    lazy_mul(m, yqz, Q.Y, d.Z);
    if constexpr (!QOne) lazy_mul(m, zq, d.Z, Q.Z);
    Fe M2;  // 3*X^2 + a*Z^4
    if (c.a_seven) {
        gost_lin<3, 7, false>(M2, xx, z4);
    } else {
        Fe t;
        lazy_mul(m, t, z4, c.a);
        gost_lin<3, 1, false>(M2, xx, t);
    }
    // level 3
    Fe mm, U2, S2;
    lazy_sqr(m, mm, M2);
    fe_mul(m, U2, Q.X, zsq);
    fe_mul(m, S2, yqz, zsq);
    gost_lin<1, 8, true>(d.X, mm, xyy);  // M^2 - 2*S, S = 4*X*Y^2
    Fe U1, W, Tt, dsx;
    if constexpr (QOne) {
        U1 = d.X;
    } else {
        fe_mul(m, U1, d.X, Q.z2);
    }
    gost_sub(W, U1, U2);
    if (fe_is_zero(W)) return false;
    gost_add(Tt, U1, U2);                // 2*U1 - W
    gost_lin<4, 1, true>(dsx, xyy, d.X);  // S - X3
    // level 4
    Fe y, W2;
    lazy_mul(m, y, dsx, M2);
    lazy_sqr(m, W2, W);
    if constexpr (QOne) {
        fe_mul(m, s.Z, d.Z, W);
    } else {
        fe_mul(m, s.Z, zq, W);
    }
    gost_lin<1, 8, true>(d.Y, y, y4);  // minus T = 8*Y^4
    Fe S1, R, Mm;
    if constexpr (QOne) {
        S1 = d.Y;
    } else {
        fe_mul(m, S1, d.Y, Q.z3);
    }
    gost_sub(R, S1, S2);
    gost_add(Mm, S1, S2);  // 2*S1 - R
    // level 5
    Fe W3, TW2, RR;
    fe_sqr(m, RR, R);
    fe_mul(m, TW2, W2, Tt);
    lazy_mul(m, W3, W, W2);
    gost_sub(s.X, RR, TW2);
    Fe V;
    gost_lin<1, 2, true>(V, TW2, s.X);
    // level 6
    Fe RV, WM;
    fe_mul(m, RV, R, V);
    fe_mul(m, WM, W3, Mm);
    gost_sub(s.Y, RV, WM);
    if (c.half_exact) {
        fe_half(m, s.Y, s.Y);
    } else {
        fe_mul(m, s.Y, s.Y, c.half);
    }
    return true;
}

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_CURVE_NOINLINE __attribute__((noinline))
#else
#define TAVEL_CURVE_NOINLINE
#endif

// d := dub(P), s := add(d, Q) by the formulas themselves, with their flags
// (all ones for the point at infinity); kept out of line, it is rarely run.
template <class M>
TAVEL_CURVE_NOINLINE void dub_add_exact(const M &m, const Curve &c, const JPt &P, const JPt &Q, bool q_one,
                                        JPt &d, JPt &s, limb &dinf, limb &sinf) noexcept {
    d = P;
    dinf = limb{0} - static_cast<limb>(dub(m, c, d));
    s = d;
    sinf = limb{0} - static_cast<limb>(add(m, c, s, Q, q_one));
}

template <class M, bool QOne>
inline bool power_reduced_loop(const M &m, const Curve &c, const JPt &base, const PowBase &Q,
                               const uint32_t *k, JPt &result) noexcept {
    JPt acc = base, d, s;  // multiples of the base by leading bits of k: wiped below
    limb started = 0;  // all ones once the first set bit has been seen
    limb inf = 0;
    for (int i = 0; i < 256; ++i) {
        const limb bit = limb{0} - static_cast<limb>((k[i >> 5] >> (31 - (i & 31))) & 1u);
        limb dinf = 0, sinf = 0;
        if (!dub_add_step<M, QOne>(m, c, acc, Q, d, s))  // infinity or W = 0 on the way
            dub_add_exact(m, c, acc, base, QOne, d, s, dinf, sinf);
        // started: acc := bit ? d + base : d; not started: acc stays base.
        const limb ms = started & bit, md = started & ~bit, ma = ~started;
        for (int j = 0; j < kLimbs; ++j) {
            acc.X.v[j] = (s.X.v[j] & ms) | (d.X.v[j] & md) | (acc.X.v[j] & ma);
            acc.Y.v[j] = (s.Y.v[j] & ms) | (d.Y.v[j] & md) | (acc.Y.v[j] & ma);
            acc.Z.v[j] = (s.Z.v[j] & ms) | (d.Z.v[j] & md) | (acc.Z.v[j] & ma);
        }
        inf |= (dinf | (sinf & bit)) & started;
        started |= bit;
    }
    if (started == 0) {
        set_infinity(m, c, acc);
        inf = ~limb{0};
    }
    result = acc;
    wipe(&acc, sizeof acc);
    wipe(&d, sizeof d);
    wipe(&s, sizeof s);
    return inf != 0;
}

// power() in the built-in field for a base whose coordinates are below p:
// the same words and the same result, by the rescheduled step.
template <class M>
inline bool power_reduced(const M &m, const Curve &c, const JPt &base, const uint32_t *k,
                          JPt &result) noexcept {
    PowBase Q{base.X, base.Y, base.Z, Fe{}, Fe{}};
    if (z_is_one(m, base.Z)) return power_reduced_loop<M, true>(m, c, base, Q, k, result);
    fe_sqr(m, Q.z2, base.Z);
    fe_mul(m, Q.z3, Q.z2, base.Z);
    return power_reduced_loop<M, false>(m, c, base, Q, k, result);
}

// X, Y := affine x, y of a point in Montgomery form; Z := Z^-1 (0 for Z = 0):
// division steps in the built-in field, Fermat Z^(p-2) otherwise.
template <class M>
inline void to_affine(const M &m, const uint32_t *p_words, JPt &P) noexcept {
    static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
    uint32_t e[8];
    for (int i = 0; i < 8; ++i) e[i] = p_words[i];
    bignum::LSub(8, e, two);
    if constexpr (M::kSpecial) {
        P.Z = fe_inv(m, P.Z);
    } else {
        P.Z = fe_pow(m, P.Z, e);
    }
    Fe T;
    fe_sqr(m, T, P.Z);
    fe_mul(m, P.X, P.X, T);
    fe_mul(m, P.Y, P.Y, T);
    fe_mul(m, P.Y, P.Y, P.Z);
}

}  // namespace tavel::sign2001
