// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Arithmetic modulo a 256-bit odd modulus m in Montgomery form, R = 2^256.
//
// Elements are held as little-endian limbs: four 64-bit limbs where the
// compiler has a 128-bit product, eight 32-bit limbs otherwise (i386).
// Every routine gives exactly the value of the word-by-word routines of the
// multi-precision layer, for any 256-bit operands:
//   mul  a*b*R^-1 mod m, fully reduced
//   add  (a + b) mod m, fully reduced
//   sub  a - b when a >= b (not reduced further), otherwise a - b + k*m
//        with the least k that makes it non-negative
//   fe_x2, fe_x3, fe_x4, fe_x7, fe_x8  k*a mod m, fully reduced (the
//        results of the chained additions they replace)
// Operands below m (every value the curve code produces itself) take the
// constant-time path; larger ones take a rare exact path.
//
// Two modulus kinds share the code: ModGost, the field of the built-in curve
// with its limbs known at compile time (the zero limbs and the top limb 2^63
// cost nothing in the reduction), and ModRt, any modulus read at run time.
#pragma once

#include <cstdint>
#include <cstring>

#include "../../bignum/bignum.hpp"
#include "../../frame/cpu.hpp"
#include "mont_i386.hpp"
#include "product_i386.hpp"

#if (defined(__SIZEOF_INT128__) && defined(__x86_64__)) || \
    (defined(__i386__) && (defined(__GNUC__) || defined(__clang__)))
#include <immintrin.h>
#endif

namespace tavel::sign2001 {

#if defined(__SIZEOF_INT128__)
using limb = uint64_t;
__extension__ typedef unsigned __int128 dlimb;
constexpr int kLimbs = 4;
constexpr int kLimbBits = 64;
#else
using limb = uint32_t;
using dlimb = uint64_t;
constexpr int kLimbs = 8;
constexpr int kLimbBits = 32;
#endif

struct Fe {
    limb v[kLimbs];
};

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_FE_INLINE inline __attribute__((always_inline))
#else
#define TAVEL_FE_INLINE inline
#endif

#if defined(__SIZEOF_INT128__)
// r's four limbs, from registers.
TAVEL_FE_INLINE void set_limbs(Fe &r, limb x0, limb x1, limb x2, limb x3) noexcept {
    r.v[0] = x0;
    r.v[1] = x1;
    r.v[2] = x2;
    r.v[3] = x3;
}
#endif

// ---- conversions from and to the interface word layout -------------------
// w: eight 32-bit words, word 0 most significant.
inline Fe fe_load(const uint32_t *w) noexcept {
    Fe r;
#if defined(__SIZEOF_INT128__)
    for (int i = 0; i < 4; ++i)
        r.v[i] = (static_cast<uint64_t>(w[6 - 2 * i]) << 32) | w[7 - 2 * i];
#else
    for (int i = 0; i < 8; ++i) r.v[i] = w[7 - i];
#endif
    return r;
}
inline void fe_store(uint32_t *w, const Fe &a) noexcept {
#if defined(__SIZEOF_INT128__)
    for (int i = 0; i < 4; ++i) {
        w[6 - 2 * i] = static_cast<uint32_t>(a.v[i] >> 32);
        w[7 - 2 * i] = static_cast<uint32_t>(a.v[i]);
    }
#else
    for (int i = 0; i < 8; ++i) w[7 - i] = a.v[i];
#endif
}

constexpr Fe fe_small(limb x) noexcept {
    Fe r{};
    r.v[0] = x;
    return r;
}

// ---- limb helpers --------------------------------------------------------
#if defined(__SIZEOF_INT128__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The four-limb carry chains in registers (the compiler's forms go through
// memory); r may alias a or b. Returns the carry, or the borrow when Sub.
template <bool Sub>
inline limb chain_limbs(limb *r, const limb *a, const limb *b) noexcept {
    uint64_t r0 = a[0], r1 = a[1], r2 = a[2], r3 = a[3], c = 0;
#define TAVEL_FE_CHAIN_ASM(OP, OPC) \
    __asm__(OP " %[b0], %[r0]\n\t" OPC " %[b1], %[r1]\n\t" OPC " %[b2], %[r2]\n\t" \
            OPC " %[b3], %[r3]\n\t" "adcq $0, %[c]\n\t" \
            : [r0] "+&r"(r0), [r1] "+&r"(r1), [r2] "+&r"(r2), [r3] "+&r"(r3), [c] "+&r"(c) \
            : [b0] "rm"(b[0]), [b1] "rm"(b[1]), [b2] "rm"(b[2]), [b3] "rm"(b[3]) \
            : "cc")
    if constexpr (Sub) {
        TAVEL_FE_CHAIN_ASM("subq", "sbbq");
    } else {
        TAVEL_FE_CHAIN_ASM("addq", "adcq");
    }
#undef TAVEL_FE_CHAIN_ASM
    r[0] = r0;
    r[1] = r1;
    r[2] = r2;
    r[3] = r3;
    return c;
}
inline limb add_limbs(limb *r, const limb *a, const limb *b) noexcept { return chain_limbs<false>(r, a, b); }
inline limb sub_limbs(limb *r, const limb *a, const limb *b) noexcept { return chain_limbs<true>(r, a, b); }
#elif defined(__i386__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SIZEOF_INT128__)
// i386: the carry intrinsics keep the chain in the carry flag.
#define TAVEL_FE_ADC32 1
inline limb add_limbs(limb *r, const limb *a, const limb *b) noexcept {
    unsigned char c = 0;
    for (int i = 0; i < kLimbs; ++i) c = _addcarry_u32(c, a[i], b[i], &r[i]);
    return c;
}
inline limb sub_limbs(limb *r, const limb *a, const limb *b) noexcept {
    unsigned char br = 0;
    for (int i = 0; i < kLimbs; ++i) br = _subborrow_u32(br, a[i], b[i], &r[i]);
    return br;
}
#else
inline limb add_limbs(limb *r, const limb *a, const limb *b) noexcept {
    limb c = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const dlimb s = static_cast<dlimb>(a[i]) + b[i] + c;
        r[i] = static_cast<limb>(s);
        c = static_cast<limb>(s >> kLimbBits);
    }
    return c;
}
inline limb sub_limbs(limb *r, const limb *a, const limb *b) noexcept {
    limb br = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const dlimb d = static_cast<dlimb>(a[i]) - b[i] - br;
        r[i] = static_cast<limb>(d);
        br = static_cast<limb>(d >> kLimbBits) & 1u;
    }
    return br;
}
#endif
// r = mask ? a : b, mask all ones or zero.
#if defined(__SIZEOF_INT128__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
inline void select_limbs(limb *r, limb mask, const limb *a, const limb *b) noexcept {
    uint64_t x0 = (a[0] & mask) | (b[0] & ~mask), x1 = (a[1] & mask) | (b[1] & ~mask);
    uint64_t x2 = (a[2] & mask) | (b[2] & ~mask), x3 = (a[3] & mask) | (b[3] & ~mask);
    // in general registers: the limbs mostly come from and go to them, and
    // a vector form would read them back through memory
    __asm__("" : "+r"(x0), "+r"(x1), "+r"(x2), "+r"(x3));
    r[0] = x0;
    r[1] = x1;
    r[2] = x2;
    r[3] = x3;
}
#else
inline void select_limbs(limb *r, limb mask, const limb *a, const limb *b) noexcept {
    for (int i = 0; i < kLimbs; ++i) r[i] = (a[i] & mask) | (b[i] & ~mask);
}
#endif
inline bool fe_is_zero(const Fe &a) noexcept {
    limb acc = 0;
    for (int i = 0; i < kLimbs; ++i) acc |= a.v[i];
    return acc == 0;
}
inline bool fe_equal(const Fe &a, const Fe &b) noexcept {
    limb acc = 0;
    for (int i = 0; i < kLimbs; ++i) acc |= a.v[i] ^ b.v[i];
    return acc == 0;
}
// All ones when a < b.
inline limb lt_mask(const Fe &a, const Fe &b) noexcept {
    limb d[kLimbs];
    return limb{0} - sub_limbs(d, a.v, b.v);
}
inline void fe_cmov(Fe &r, const Fe &a, limb mask) noexcept { select_limbs(r.v, mask, a.v, r.v); }
// All ones when a is zero, else 0 (constant time).
inline limb zero_mask(const Fe &a) noexcept {
    limb nz = 0;
    for (int i = 0; i < kLimbs; ++i) nz |= a.v[i];
    return static_cast<limb>((nz | (limb{0} - nz)) >> (kLimbBits - 1)) - 1u;
}

// -x mod 2^LB^-1 for odd x (Newton iteration).
constexpr limb neg_inverse(limb x) noexcept {
    limb y = x;  // x*x = 1 mod 8
    for (int i = 0; i < 6; ++i) y *= 2 - x * y;
    return limb{0} - y;
}

// ---- 64-bit carry chains --------------------------------------------------
#if defined(__SIZEOF_INT128__)
#define TAVEL_FE64 1
using u8c = unsigned char;
#if defined(__x86_64__)
inline u8c adc64(u8c c, uint64_t a, uint64_t b, uint64_t &r) noexcept {
    unsigned long long o;
    c = _addcarry_u64(c, a, b, &o);
    r = o;
    return c;
}
inline u8c sbb64(u8c c, uint64_t a, uint64_t b, uint64_t &r) noexcept {
    unsigned long long o;
    c = _subborrow_u64(c, a, b, &o);
    r = o;
    return c;
}
#else
inline u8c adc64(u8c c, uint64_t a, uint64_t b, uint64_t &r) noexcept {
    const dlimb s = static_cast<dlimb>(a) + b + c;
    r = static_cast<uint64_t>(s);
    return static_cast<u8c>(s >> 64);
}
inline u8c sbb64(u8c c, uint64_t a, uint64_t b, uint64_t &r) noexcept {
    const dlimb d = static_cast<dlimb>(a) - b - c;
    r = static_cast<uint64_t>(d);
    return static_cast<u8c>((d >> 64) & 1u);
}
#endif
inline void mul64(uint64_t a, uint64_t b, uint64_t &lo, uint64_t &hi) noexcept {
    const dlimb p = static_cast<dlimb>(a) * b;
    lo = static_cast<uint64_t>(p);
    hi = static_cast<uint64_t>(p >> 64);
}
// (p0..p4) = (a0..a3) * b
inline void mul_row(uint64_t a0, uint64_t a1, uint64_t a2, uint64_t a3, uint64_t b, uint64_t &p0,
                    uint64_t &p1, uint64_t &p2, uint64_t &p3, uint64_t &p4) noexcept {
    uint64_t h0, h1, h2, h3, l1, l2, l3;
    mul64(a0, b, p0, h0);
    mul64(a1, b, l1, h1);
    mul64(a2, b, l2, h2);
    mul64(a3, b, l3, h3);
    u8c c = adc64(0, h0, l1, p1);
    c = adc64(c, h1, l2, p2);
    c = adc64(c, h2, l3, p3);
    adc64(c, h3, 0, p4);
}
#endif

namespace detail {
// ---- carry chains on limbs of either width -------------------------------
#if defined(TAVEL_FE64)
TAVEL_FE_INLINE limb lc_adc(limb c, limb a, limb b, limb &r) noexcept {
    return adc64(static_cast<u8c>(c), a, b, r);
}
TAVEL_FE_INLINE limb lc_sbb(limb c, limb a, limb b, limb &r) noexcept {
    return sbb64(static_cast<u8c>(c), a, b, r);
}
#elif defined(TAVEL_FE_ADC32)
TAVEL_FE_INLINE limb lc_adc(limb c, limb a, limb b, limb &r) noexcept {
    return _addcarry_u32(static_cast<unsigned char>(c), a, b, &r);
}
TAVEL_FE_INLINE limb lc_sbb(limb c, limb a, limb b, limb &r) noexcept {
    return _subborrow_u32(static_cast<unsigned char>(c), a, b, &r);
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
}  // namespace detail

// ---- the two modulus kinds ------------------------------------------------
// The field of the built-in curve, p = 2^255 + 0x431.
struct ModGost {
    static constexpr limb p(int i) noexcept {
        return i == 0 ? limb{0x431} : i == kLimbs - 1 ? limb{1} << (kLimbBits - 1) : limb{0};
    }
    static constexpr limb minv() noexcept { return neg_inverse(limb{0x431}); }
    static constexpr bool top() noexcept { return true; }
    static constexpr unsigned kC = 0x431;  // p = 2^255 + kC
    static constexpr bool kPlus = true;
    static constexpr bool operands_below() noexcept { return false; }
    static constexpr bool kSpecial = true;
    static constexpr bool kPlain = false;
    static constexpr bool kFold = false;
};

// The same field with elements held as plain residues (no Montgomery
// factor): products reduce through 2^256 = -0x862 (mod p). Every routine
// gives the same field element as on ModGost, so a computation can move
// into this form and back (fe_to_plain, fe_from_plain) without changing any
// value; only the products and the constant one differ.
struct GostPlain : ModGost {
    static constexpr bool kPlain = true;
};

// Any modulus whose lowest word is odd. operands_below: the caller gives
// every product an operand below m and every sum and difference two, so
// that one masked subtraction or addition is exact for an m below 2^255 as
// well, and the rare path (a branch on the values) is never taken.
struct ModRt {
    limb pl[kLimbs];
    limb mi;
    bool top_bit;
    bool below;
    explicit ModRt(const uint32_t *m_words, bool operands_below = false) noexcept : below(operands_below) {
        const Fe f = fe_load(m_words);
        std::memcpy(pl, f.v, sizeof pl);
        mi = neg_inverse(pl[0] | 1u);
        top_bit = (pl[kLimbs - 1] >> (kLimbBits - 1)) != 0;
    }
    limb p(int i) const noexcept { return pl[i]; }
    limb minv() const noexcept { return mi; }
    bool top() const noexcept { return top_bit; }
    bool operands_below() const noexcept { return below; }
    static constexpr bool kSpecial = false;
    static constexpr bool kPlain = false;
    static constexpr bool kFold = false;
};

template <class M>
inline Fe modulus_of(const M &m) noexcept {
    Fe r;
    for (int i = 0; i < kLimbs; ++i) r.v[i] = m.p(i);
    return r;
}

namespace detail {
// x mod m for a value of 256 bits (rare path: operands at or above m).
void reduce_slow(Fe &x, const Fe &m) noexcept;
}  // namespace detail

// r = x mod m when x < 2^256 + m is held as hi*2^256 + x (hi 0 or 1).
template <class M>
inline void reduce_once(const M &m, Fe &r, const limb *x, limb hi) noexcept {
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    const limb br = sub_limbs(d, x, p.v);
    const limb use = limb{0} - ((hi | (br ^ 1u)) & 1u);
    select_limbs(r.v, use, d, x);
    if (m.top()) {
        // m > 2^255: r < 2^256 < 2m, and one masked subtraction is exact
        const limb keep = limb{0} - sub_limbs(d, r.v, p.v);
        select_limbs(r.v, keep, r.v, d);
    } else if (!m.operands_below() && lt_mask(r, p) == 0) {  // only for operands at or above m
        detail::reduce_slow(r, p);
    }
}

// ---- products of the plain form -----------------------------------------
namespace detail {
// r = a*b mod p (p = 2^255 + 0x431), fully reduced, any 256-bit operands.
void plain_mul_c(Fe &r, const Fe &a, const Fe &b) noexcept;
// r = a^2 mod p, the same value as plain_mul_c(r, a, a).
void plain_sqr_c(Fe &r, const Fe &a) noexcept;
#if defined(TAVEL_FE64) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_FE_PLAIN_ASM 1
// Whether the processor has mulx (BMI2) and adcx/adox (ADX).
inline bool have_adx() noexcept { return cpu::has(cpu::kBmi2 | cpu::kAdx); }
#endif
}  // namespace detail

#if defined(TAVEL_FE_PLAIN_ASM)
// The rows of the product and of the square: t0..t7 = H*2^256 + L, the
// double-width result, for the fold that follows. The product reads the
// words of b from rdx (b0), t5, t6, t7 (b1..b3) until their row; the square
// doubles the six cross products on the CF chain while the four squares are
// added on the OF chain. (sbb and adc change OF, so only the rows use the
// second chain.)
// Rows 1..3: a*b_i added to R0..R3 (CF chain for the low words, OF for the
// high ones); R4 holds b_i until its row and the row's top word after it.
#define TAVEL_FE_MUL_ROW(R0, R1, R2, R3, R4) \
        "movq %[" R4 "], %%rdx\n\t" \
        "xorl %k[x], %k[x]\n\t" \
        "mulxq %[a0], %[x], %[y]\n\t" \
        "adcxq %[x], %[" R0 "]\n\t" \
        "adoxq %[y], %[" R1 "]\n\t" \
        "mulxq %[a1], %[x], %[y]\n\t" \
        "adcxq %[x], %[" R1 "]\n\t" \
        "adoxq %[y], %[" R2 "]\n\t" \
        "mulxq %[a2], %[x], %[y]\n\t" \
        "adcxq %[x], %[" R2 "]\n\t" \
        "adoxq %[y], %[" R3 "]\n\t" \
        "mulxq %[a3], %[x], %[" R4 "]\n\t" \
        "adcxq %[x], %[" R3 "]\n\t" \
        "movl $0, %k[x]\n\t" \
        "adoxq %[x], %[" R4 "]\n\t" \
        "adcxq %[x], %[" R4 "]\n\t"
#define TAVEL_FE_MUL_ROWS \
        /* row 0 */ \
        "mulxq %[a0], %[t0], %[t1]\n\t" \
        "mulxq %[a1], %[x], %[t2]\n\t" \
        "addq %[x], %[t1]\n\t" \
        "mulxq %[a2], %[x], %[t3]\n\t" \
        "adcq %[x], %[t2]\n\t" \
        "mulxq %[a3], %[x], %[t4]\n\t" \
        "adcq %[x], %[t3]\n\t" \
        "adcq $0, %[t4]\n\t" \
        TAVEL_FE_MUL_ROW("t1", "t2", "t3", "t4", "t5") \
        TAVEL_FE_MUL_ROW("t2", "t3", "t4", "t5", "t6") \
        TAVEL_FE_MUL_ROW("t3", "t4", "t5", "t6", "t7") \
    ""
#define TAVEL_FE_SQR_ROWS \
        "movq %[a0], %%rdx\n\t" \
        "mulxq %[a1], %[t1], %[t2]\n\t" \
        "mulxq %[a2], %[x], %[t3]\n\t" \
        "addq %[x], %[t2]\n\t" \
        "mulxq %[a3], %[x], %[t4]\n\t" \
        "adcq %[x], %[t3]\n\t" \
        "adcq $0, %[t4]\n\t" \
        "movq %[a1], %%rdx\n\t" \
        "xorl %k[x], %k[x]\n\t" \
        "mulxq %[a2], %[x], %[y]\n\t" \
        "adcxq %[x], %[t3]\n\t" \
        "adoxq %[y], %[t4]\n\t" \
        "mulxq %[a3], %[x], %[t5]\n\t" \
        "adcxq %[x], %[t4]\n\t" \
        "movl $0, %k[x]\n\t" \
        "adoxq %[x], %[t5]\n\t" \
        "adcxq %[x], %[t5]\n\t" \
        "movq %[a2], %%rdx\n\t" \
        "mulxq %[a3], %[x], %[t6]\n\t" \
        "addq %[x], %[t5]\n\t" \
        "adcq $0, %[t6]\n\t" \
        /* doubled (CF) plus the squares (OF) */ \
        "movq %[a0], %%rdx\n\t" \
        "xorl %k[x], %k[x]\n\t" \
        "mulxq %%rdx, %[t0], %[x]\n\t" \
        "adcxq %[t1], %[t1]\n\t" \
        "adoxq %[x], %[t1]\n\t" \
        "movq %[a1], %%rdx\n\t" \
        "mulxq %%rdx, %[x], %[y]\n\t" \
        "adcxq %[t2], %[t2]\n\t" \
        "adoxq %[x], %[t2]\n\t" \
        "adcxq %[t3], %[t3]\n\t" \
        "adoxq %[y], %[t3]\n\t" \
        "movq %[a2], %%rdx\n\t" \
        "mulxq %%rdx, %[x], %[y]\n\t" \
        "adcxq %[t4], %[t4]\n\t" \
        "adoxq %[x], %[t4]\n\t" \
        "adcxq %[t5], %[t5]\n\t" \
        "adoxq %[y], %[t5]\n\t" \
        "movq %[a3], %%rdx\n\t" \
        "mulxq %%rdx, %[x], %[y]\n\t" \
        "adcxq %[t6], %[t6]\n\t" \
        "adoxq %[x], %[t6]\n\t" \
        "movl $0, %k[t7]\n\t" \
        "adcxq %[t7], %[t7]\n\t" \
        "adoxq %[y], %[t7]\n\t" \
    ""

// The first part of both folds: D = (t0..t3) - 0x862*(t4..t7) = L - 0x862*H
// (2^256 = -0x862 mod p), with the count of its words above 2^256 in t7.
#define TAVEL_FE_FOLD_HIGH \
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
    ""

// The full fold: those words folded into s, and V = D + s. Both V (CF
// chain) and V + 2^256 - p = D + (s + 2^255 - 0x431) (OF chain) are formed
// at once; the carry of the second says V >= p and picks it. y is the carry
// out of 2^256 of V: then the result may still be at or above p (never
// observed) and the caller subtracts p once more.
#define TAVEL_FE_FOLD_FULL \
        TAVEL_FE_FOLD_HIGH \
        "leaq -0x431(%[t7]), %[x]\n\t" \
        "cmpq $0x431, %[t7]\n\t" \
        "sbbq %[y], %[y]\n\t" \
        "movq %[y], %[t4]\n\t" \
        "movq %[y], %[t5]\n\t" \
        "btcq $63, %[t5]\n\t" \
        "xorl %k[t6], %k[t6]\n\t" \
        "adoxq %[t0], %[x]\n\t" \
        "adcxq %[t7], %[t0]\n\t" \
        "adoxq %[t1], %[y]\n\t" \
        "adcxq %[t6], %[t1]\n\t" \
        "adoxq %[t2], %[t4]\n\t" \
        "adcxq %[t6], %[t2]\n\t" \
        "adoxq %[t3], %[t5]\n\t" \
        "adcxq %[t6], %[t3]\n\t" \
        "cmovoq %[x], %[t0]\n\t" \
        "cmovoq %[y], %[t1]\n\t" \
        "cmovoq %[t4], %[t2]\n\t" \
        "cmovoq %[t5], %[t3]\n\t" \
        "adcxq %[t6], %[t6]\n\t" \
        "movq %[t6], %[y]\n\t" \
    ""

// The lazy fold, for values that only feed other products or sums exact
// for any 256-bit operands: D + t7*0x862, below 2^256 and congruent to the
// product, without the comparison with p; y is the carry out of 2^256 of
// that sum (the value is then 2^256 + t0..t3, below 2^256 + 2^24).
#define TAVEL_FE_FOLD_LAZY \
        TAVEL_FE_FOLD_HIGH \
        "addq %[t7], %[t0]\n\t" \
        "adcq $0, %[t1]\n\t" \
        "adcq $0, %[t2]\n\t" \
        "adcq $0, %[t3]\n\t" \
        "sbbq %[y], %[y]\n\t" \
    ""

// r = a*b (mod p) by the rows with mulx and two carry chains (adcx/adox),
// then the full or the lazy fold; returns the carry y of that fold.
#define TAVEL_FE_MUL_ASM(FOLD) \
    __asm__(TAVEL_FE_MUL_ROWS FOLD \
            : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4), \
              [t5] "+&r"(t5), [t6] "+&r"(t6), [t7] "+&r"(t7), [x] "=&r"(x), [y] "=&r"(y), "+&d"(d) \
            : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3]) \
            : "cc")
template <bool Lazy>
TAVEL_FE_INLINE uint64_t plain_mul_asm(Fe &r, const Fe &a, const Fe &b) noexcept {
    uint64_t t0, t1, t2, t3, t4, x, y;
    uint64_t d = b.v[0], t5 = b.v[1], t6 = b.v[2], t7 = b.v[3];
    if constexpr (Lazy) {
        TAVEL_FE_MUL_ASM(TAVEL_FE_FOLD_LAZY);
    } else {
        TAVEL_FE_MUL_ASM(TAVEL_FE_FOLD_FULL);
    }
    set_limbs(r, t0, t1, t2, t3);
    return y;
}

// r = a*a (mod p), the same with the rows of the square.
#define TAVEL_FE_SQR_ASM(FOLD) \
    __asm__(TAVEL_FE_SQR_ROWS FOLD \
            : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4), \
              [t5] "=&r"(t5), [t6] "=&r"(t6), [t7] "=&r"(t7), [x] "=&r"(x), [y] "=&r"(y) \
            : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3]) \
            : "rdx", "cc")
template <bool Lazy>
TAVEL_FE_INLINE uint64_t plain_sqr_asm(Fe &r, const Fe &a) noexcept {
    uint64_t t0, t1, t2, t3, t4, t5, t6, t7, x, y;
    if constexpr (Lazy) {
        TAVEL_FE_SQR_ASM(TAVEL_FE_FOLD_LAZY);
    } else {
        TAVEL_FE_SQR_ASM(TAVEL_FE_FOLD_FULL);
    }
    set_limbs(r, t0, t1, t2, t3);
    return y;
}
#undef TAVEL_FE_MUL_ASM
#undef TAVEL_FE_SQR_ASM
#undef TAVEL_FE_FOLD_HIGH
#undef TAVEL_FE_FOLD_FULL
#undef TAVEL_FE_FOLD_LAZY
#endif

#if defined(TAVEL_FE_PLAIN_ASM)
// The conditional subtraction of p = 2^255 + 0x431 shared by the sums and
// the rare correction of a product: d = s - p, then s := d unless that
// borrowed (a caller may change CF between the two parts).
#define TAVEL_FE_COPY_MINUS_P \
        "movq %[s0], %[d0]\n\t" \
        "movq %[s1], %[d1]\n\t" \
        "movq %[s2], %[d2]\n\t" \
        "movq %[s3], %[d3]\n\t" \
        "subq $0x431, %[d0]\n\t" \
        "sbbq $0, %[d1]\n\t" \
        "sbbq $0, %[d2]\n\t" \
        "sbbq %[top], %[d3]\n\t"
#define TAVEL_FE_KEEP_UNLESS_BORROW \
        "cmovncq %[d0], %[s0]\n\t" \
        "cmovncq %[d1], %[s1]\n\t" \
        "cmovncq %[d2], %[s2]\n\t" \
        "cmovncq %[d3], %[s3]\n\t"

// r - p when r >= p, for r below 2p.
TAVEL_FE_INLINE void gost_sub_p_once(Fe &r) noexcept {
    uint64_t s0 = r.v[0], s1 = r.v[1], s2 = r.v[2], s3 = r.v[3], d0, d1, d2, d3;
    const uint64_t top = uint64_t{1} << 63;
    __asm__(TAVEL_FE_COPY_MINUS_P TAVEL_FE_KEEP_UNLESS_BORROW
            : [s0] "+&r"(s0), [s1] "+&r"(s1), [s2] "+&r"(s2), [s3] "+&r"(s3), [d0] "=&r"(d0),
              [d1] "=&r"(d1), [d2] "=&r"(d2), [d3] "=&r"(d3)
            : [top] "r"(top)
            : "cc");
    set_limbs(r, s0, s1, s2, s3);
}
#endif

// r = a*b mod p in the plain form.
TAVEL_FE_INLINE void plain_mul(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if (detail::have_adx()) {
        // the rare value at or above p, mended by a masked subtraction done always
        plain_mul_asm<false>(r, a, b);
        gost_sub_p_once(r);
        return;
    }
#endif
    detail::plain_mul_c(r, a, b);
}

TAVEL_FE_INLINE void plain_sqr(Fe &r, const Fe &a) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if (detail::have_adx()) {
        plain_sqr_asm<false>(r, a);
        gost_sub_p_once(r);
        return;
    }
#endif
    detail::plain_sqr_c(r, a);
}

}  // namespace tavel::sign2001

#include "fold_field.hpp"

namespace tavel::sign2001 {

#if defined(TAVEL_FE64)
// Keeps the compiler from moving a scalar into vector registers.
inline uint64_t opaque(uint64_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(x));
#endif
    return x;
}

// big: the operands may have been at or above m (then the result of one
// subtraction is checked and, where needed, reduced exactly).
template <class M>
TAVEL_FE_INLINE void reduce_once64(const M &m, Fe &r, uint64_t t0, uint64_t t1, uint64_t t2, uint64_t t3,
                          uint64_t hi, bool big = true) noexcept {
    uint64_t d0, d1, d2, d3;
    u8c b = sbb64(0, t0, m.p(0), d0);
    b = sbb64(b, t1, m.p(1), d1);
    b = sbb64(b, t2, m.p(2), d2);
    b = sbb64(b, t3, m.p(3), d3);
    const uint64_t use = opaque(uint64_t{0} - ((hi | (b ^ 1u)) & 1u));
    r.v[0] = opaque((d0 & use) | (t0 & ~use));
    r.v[1] = opaque((d1 & use) | (t1 & ~use));
    r.v[2] = opaque((d2 & use) | (t2 & ~use));
    r.v[3] = opaque((d3 & use) | (t3 & ~use));
    if (!big) return;
    u8c lt = sbb64(0, r.v[0], m.p(0), d0);
    lt = sbb64(lt, r.v[1], m.p(1), d1);
    lt = sbb64(lt, r.v[2], m.p(2), d2);
    lt = sbb64(lt, r.v[3], m.p(3), d3);
    if (m.top()) {
        // m > 2^255: r < 2^256 < 2m, and one masked subtraction is exact
        const uint64_t keep = opaque(uint64_t{0} - lt);
        r.v[0] = opaque((r.v[0] & keep) | (d0 & ~keep));
        r.v[1] = opaque((r.v[1] & keep) | (d1 & ~keep));
        r.v[2] = opaque((r.v[2] & keep) | (d2 & ~keep));
        r.v[3] = opaque((r.v[3] & keep) | (d3 & ~keep));
    } else if (!m.operands_below() && lt == 0) {  // only for operands at or above m
        detail::reduce_slow(r, modulus_of(m));
    }
}

#if defined(TAVEL_FE_PLAIN_ASM)
// Montgomery products modulo a run-time modulus with mulx and the two carry
// chains (adcx/adox): the rows of the double-width product or square as in
// the plain form, then four reduction rounds, each adding u*m (u = t_i*minv)
// to t_i..t_i+4 with the carry out of the round kept in c for the next one.
// The result is t4..t7 + c*2^256, brought below m by reduce_once64: the
// same words as the portable routines.
#define TAVEL_FE_REDC_ROUND(T0, T1, T2, T3, T4) \
        "movq %[" T0 "], %%rdx\n\t" \
        "imulq %[mi], %%rdx\n\t" \
        "xorl %k[z], %k[z]\n\t" \
        "mulxq %[p0], %[x], %[y]\n\t" \
        "adcxq %[x], %[" T0 "]\n\t" \
        "adoxq %[y], %[" T1 "]\n\t" \
        "mulxq %[p1], %[x], %[y]\n\t" \
        "adcxq %[x], %[" T1 "]\n\t" \
        "adoxq %[y], %[" T2 "]\n\t" \
        "mulxq %[p2], %[x], %[y]\n\t" \
        "adcxq %[x], %[" T2 "]\n\t" \
        "adoxq %[y], %[" T3 "]\n\t" \
        "mulxq %[p3], %[x], %[y]\n\t" \
        "adcxq %[x], %[" T3 "]\n\t" \
        "adoxq %[z], %[y]\n\t" \
        "adcxq %[y], %[" T4 "]\n\t" \
        "adoxq %[c], %[" T4 "]\n\t" \
        "movl $0, %k[c]\n\t" \
        "adcxq %[c], %[c]\n\t" \
        "adoxq %[z], %[c]\n\t"
#define TAVEL_FE_REDC_ASM \
    __asm__(TAVEL_FE_REDC_ROUND("t0", "t1", "t2", "t3", "t4") \
            TAVEL_FE_REDC_ROUND("t1", "t2", "t3", "t4", "t5") \
            TAVEL_FE_REDC_ROUND("t2", "t3", "t4", "t5", "t6") \
            TAVEL_FE_REDC_ROUND("t3", "t4", "t5", "t6", "t7") \
            : [t0] "+&r"(t0), [t1] "+&r"(t1), [t2] "+&r"(t2), [t3] "+&r"(t3), [t4] "+&r"(t4), \
              [t5] "+&r"(t5), [t6] "+&r"(t6), [t7] "+&r"(t7), [x] "=&r"(x), [y] "=&r"(y), \
              [z] "=&r"(z), [c] "+&r"(c) \
            : [p0] "m"(m.pl[0]), [p1] "m"(m.pl[1]), [p2] "m"(m.pl[2]), [p3] "m"(m.pl[3]), \
              [mi] "m"(m.mi) \
            : "rdx", "cc")
namespace detail {
// The Montgomery reduction of a double-width t.
TAVEL_FE_INLINE void mont_redc_adx(const ModRt &m, Fe &r, const uint64_t *t) noexcept {
    uint64_t t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4], t5 = t[5], t6 = t[6], t7 = t[7];
    uint64_t x, y, z, c = 0;
    TAVEL_FE_REDC_ASM;
    reduce_once64(m, r, t4, t5, t6, t7, c);
}
TAVEL_FE_INLINE void mont_mul_adx(const ModRt &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    uint64_t t[8];
    wide_mul_adx(t, a, b);
    mont_redc_adx(m, r, t);
}
TAVEL_FE_INLINE void mont_sqr_adx(const ModRt &m, Fe &r, const Fe &a) noexcept {
    uint64_t t[8];
    wide_sqr_adx(t, a);
    mont_redc_adx(m, r, t);
}
}  // namespace detail
#undef TAVEL_FE_REDC_ASM
#undef TAVEL_FE_REDC_ROUND
#endif
#undef TAVEL_FE_MUL_ROW
#undef TAVEL_FE_MUL_ROWS
#undef TAVEL_FE_SQR_ROWS

// r = T*R^-1 mod m for a double-width T (T < m*R): four reduction steps.
template <class M>
TAVEL_FE_INLINE void redc512(const M &m, Fe &r, uint64_t *T, bool big) noexcept {
    uint64_t hi = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t u = T[i] * m.minv();
        uint64_t q0, q1, q2, q3, q4;
        if constexpr (M::kSpecial) {
            mul64(u, 0x431u, q0, q1);
            q2 = 0;
            q3 = u << 63;
            q4 = u >> 1;
        } else {
            mul_row(m.p(0), m.p(1), m.p(2), m.p(3), u, q0, q1, q2, q3, q4);
        }
        uint64_t z;
        u8c cc = adc64(0, T[i], q0, z);
        cc = adc64(cc, T[i + 1], q1, T[i + 1]);
        cc = adc64(cc, T[i + 2], q2, T[i + 2]);
        cc = adc64(cc, T[i + 3], q3, T[i + 3]);
        const u8c c2b = adc64(cc, T[i + 4], q4, T[i + 4]);
        const u8c c3b = adc64(0, T[i + 4], hi, T[i + 4]);
        hi = static_cast<uint64_t>(c2b | c3b);
    }
    reduce_once64(m, r, T[4], T[5], T[6], T[7], hi, big);
}

// r = a*b*R^-1 mod m: the double-width product, then the reduction.
template <class M>
TAVEL_FE_INLINE void fe_mul(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    if constexpr (M::kFold) {
        detail::fold_mul<M>(r, a, b);
        return;
    } else if constexpr (M::kPlain) {
        plain_mul(r, a, b);
        return;
    }
#if defined(TAVEL_FE_PLAIN_ASM)
    if constexpr (!M::kSpecial && !M::kPlain) {
        if (detail::have_adx()) {
            detail::mont_mul_adx(m, r, a, b);
            return;
        }
    }
#endif
    const uint64_t a0 = a.v[0], a1 = a.v[1], a2 = a.v[2], a3 = a.v[3];
    uint64_t T[8];
    uint64_t p0, p1, p2, p3, p4;
    mul_row(a0, a1, a2, a3, b.v[0], T[0], T[1], T[2], T[3], T[4]);
    for (int i = 1; i < 4; ++i) {
        mul_row(a0, a1, a2, a3, b.v[i], p0, p1, p2, p3, p4);
        u8c c = adc64(0, T[i], p0, T[i]);
        c = adc64(c, T[i + 1], p1, T[i + 1]);
        c = adc64(c, T[i + 2], p2, T[i + 2]);
        c = adc64(c, T[i + 3], p3, T[i + 3]);
        adc64(c, p4, 0, T[i + 4]);
    }
    // the result's check against m is done for every operand (masked)
    redc512(m, r, T, true);
}

// r = a*a*R^-1 mod m: the six cross products once, doubled, plus the four
// squares, then four reduction steps over the double-width square.
template <class M>
TAVEL_FE_INLINE void fe_sqr(const M &m, Fe &r, const Fe &a) noexcept {
    if constexpr (M::kFold) {
        detail::fold_sqr<M>(r, a);
        return;
    } else if constexpr (M::kPlain) {
        plain_sqr(r, a);
        return;
    }
#if defined(TAVEL_FE_PLAIN_ASM)
    if constexpr (!M::kSpecial && !M::kPlain) {
        if (detail::have_adx()) {
            detail::mont_sqr_adx(m, r, a);
            return;
        }
    }
#endif
    const uint64_t a0 = a.v[0], a1 = a.v[1], a2 = a.v[2], a3 = a.v[3];
    uint64_t T[8];
    uint64_t l, h;
    // cross products: a0*(a1,a2,a3) at 1..4
    uint64_t c1, c2, c3, c4, c5, c6;
    {
        uint64_t h1, l2, h2, l3, h3;
        mul64(a0, a1, c1, h1);
        mul64(a0, a2, l2, h2);
        mul64(a0, a3, l3, h3);
        u8c c = adc64(0, h1, l2, c2);
        c = adc64(c, h2, l3, c3);
        adc64(c, h3, 0, c4);
    }
    {  // a1*(a2,a3) at 3..5
        uint64_t l0, h0, l1, h1, p1;
        mul64(a1, a2, l0, h0);
        mul64(a1, a3, l1, h1);
        u8c c = adc64(0, h0, l1, p1);
        uint64_t p2 = h1 + c;
        c = adc64(0, c3, l0, c3);
        c = adc64(c, c4, p1, c4);
        adc64(c, p2, 0, c5);
    }
    {  // a2*a3 at 5..6
        mul64(a2, a3, l, h);
        u8c c = adc64(0, c5, l, c5);
        adc64(c, h, 0, c6);
    }
    // double
    const uint64_t c7 = c6 >> 63;
    c6 = (c6 << 1) | (c5 >> 63);
    c5 = (c5 << 1) | (c4 >> 63);
    c4 = (c4 << 1) | (c3 >> 63);
    c3 = (c3 << 1) | (c2 >> 63);
    c2 = (c2 << 1) | (c1 >> 63);
    c1 <<= 1;
    // squares
    uint64_t s0, s1, s2, s3, s4, s5, s6, s7;
    mul64(a0, a0, s0, s1);
    mul64(a1, a1, s2, s3);
    mul64(a2, a2, s4, s5);
    mul64(a3, a3, s6, s7);
    T[0] = s0;
    u8c c = adc64(0, c1, s1, T[1]);
    c = adc64(c, c2, s2, T[2]);
    c = adc64(c, c3, s3, T[3]);
    c = adc64(c, c4, s4, T[4]);
    c = adc64(c, c5, s5, T[5]);
    c = adc64(c, c6, s6, T[6]);
    adc64(c, c7, s7, T[7]);
    redc512(m, r, T, true);
}
#else
// r = a*b*R^-1 mod m (CIOS; r may alias a or b).
template <class M>
inline void fe_mul(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    if constexpr (M::kFold) {
        detail::fold_mul<M>(r, a, b);
        return;
    } else if constexpr (M::kPlain) {
        plain_mul(r, a, b);
        return;
    }
#if defined(TAVEL_FE_I386_MONT)
    if constexpr (!M::kSpecial && !M::kPlain) {
        limb t[kLimbs + 1];
        detail::i386_mont_mul(t, a.v, b.v, m.pl, m.mi);
        reduce_once(m, r, t, t[kLimbs]);
        return;
    }
#endif
    limb t[kLimbs + 2] = {};
    const limb mi = m.minv();
    for (int i = 0; i < kLimbs; ++i) {
        limb c = 0;
        const limb bi = b.v[i];
        for (int j = 0; j < kLimbs; ++j) {
            const dlimb s = static_cast<dlimb>(a.v[j]) * bi + t[j] + c;
            t[j] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        dlimb s = static_cast<dlimb>(t[kLimbs]) + c;
        t[kLimbs] = static_cast<limb>(s);
        t[kLimbs + 1] = static_cast<limb>(s >> kLimbBits);
        const limb u = t[0] * mi;
        s = static_cast<dlimb>(u) * m.p(0) + t[0];
        c = static_cast<limb>(s >> kLimbBits);
        for (int j = 1; j < kLimbs; ++j) {
            s = static_cast<dlimb>(u) * m.p(j) + t[j] + c;
            t[j - 1] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        s = static_cast<dlimb>(t[kLimbs]) + c;
        t[kLimbs - 1] = static_cast<limb>(s);
        t[kLimbs] = t[kLimbs + 1] + static_cast<limb>(s >> kLimbBits);
    }
    reduce_once(m, r, t, t[kLimbs]);
}

// r = a*a*R^-1 mod m: the cross products once, doubled, then the squares,
// then a Montgomery reduction of the double-width square.
template <class M>
inline void fe_sqr(const M &m, Fe &r, const Fe &a) noexcept {
    if constexpr (M::kFold) {
        detail::fold_sqr<M>(r, a);
        return;
    } else if constexpr (M::kPlain) {
        plain_sqr(r, a);
        return;
    }
#if defined(TAVEL_FE_I386_MONT)
    if constexpr (!M::kSpecial && !M::kPlain) {  // the product routine beats the square in C
        fe_mul(m, r, a, a);
        return;
    }
#endif
    constexpr int n = kLimbs;
    limb t[2 * n + 1] = {};
    for (int i = 0; i < n; ++i) {
        limb c = 0;
        for (int j = i + 1; j < n; ++j) {
            const dlimb s = static_cast<dlimb>(a.v[i]) * a.v[j] + t[i + j] + c;
            t[i + j] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        t[i + n] = c;
    }
    // double
    limb top = 0;
    for (int i = 1; i < 2 * n; ++i) {
        const limb nt = t[i] >> (kLimbBits - 1);
        t[i] = (t[i] << 1) | top;
        top = nt;
    }
    // add squares
    limb c = 0;
    for (int i = 0; i < n; ++i) {
        const dlimb sq = static_cast<dlimb>(a.v[i]) * a.v[i];
        dlimb s = static_cast<dlimb>(t[2 * i]) + static_cast<limb>(sq) + c;
        t[2 * i] = static_cast<limb>(s);
        s = static_cast<dlimb>(t[2 * i + 1]) + static_cast<limb>(sq >> kLimbBits) +
            static_cast<limb>(s >> kLimbBits);
        t[2 * i + 1] = static_cast<limb>(s);
        c = static_cast<limb>(s >> kLimbBits);
    }
    t[2 * n] = c;  // 0: a square of 2n limbs fits
    // reduction, one limb at a time
    const limb mi = m.minv();
    limb hi = 0;
    for (int i = 0; i < n; ++i) {
        const limb u = t[i] * mi;
        dlimb s = static_cast<dlimb>(u) * m.p(0) + t[i];
        limb cc = static_cast<limb>(s >> kLimbBits);
        for (int j = 1; j < n; ++j) {
            s = static_cast<dlimb>(u) * m.p(j) + t[i + j] + cc;
            t[i + j] = static_cast<limb>(s);
            cc = static_cast<limb>(s >> kLimbBits);
        }
        s = static_cast<dlimb>(t[i + n]) + cc + hi;
        t[i + n] = static_cast<limb>(s);
        hi = static_cast<limb>(s >> kLimbBits);
    }
    reduce_once(m, r, t + n, hi);
}
#endif

#if defined(TAVEL_FE64) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_FE_ASM 1
// d := d - b, plus p = 2^255 + 0x431 when that borrowed (m0 = 0x431 then,
// else 0); CF is the carry of the addition of p.
#define TAVEL_FE_SUB_ADD_P \
        "subq %[b0], %[d0]\n\t" \
        "sbbq %[b1], %[d1]\n\t" \
        "sbbq %[b2], %[d2]\n\t" \
        "sbbq %[b3], %[d3]\n\t" \
        "sbbq %[mk], %[mk]\n\t" \
        "movq %[mk], %[m0]\n\t" \
        "andl $0x431, %k[m0]\n\t" \
        "shlq $63, %[mk]\n\t" \
        "addq %[m0], %[d0]\n\t" \
        "adcq $0, %[d1]\n\t" \
        "adcq $0, %[d2]\n\t" \
        "adcq %[mk], %[d3]\n\t"

// a - b, plus p when it borrowed, for any operands; returns 1 when the
// result is still negative (the rare case of b far above a). gost_sub
// leaves out that report for operands below p.
TAVEL_FE_INLINE uint64_t gost_sub_asm(uint64_t *out, const Fe &a, const Fe &b) noexcept {
    uint64_t d0 = a.v[0], d1 = a.v[1], d2 = a.v[2], d3 = a.v[3], mk, m0, neg;
    __asm__(TAVEL_FE_SUB_ADD_P "sbbq %[neg], %[neg]\n\t"
            : [d0] "+&r"(d0), [d1] "+&r"(d1), [d2] "+&r"(d2), [d3] "+&r"(d3), [mk] "=&r"(mk),
              [m0] "=&r"(m0), [neg] "=&r"(neg)
            : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3])
            : "cc");
    out[0] = d0;
    out[1] = d1;
    out[2] = d2;
    out[3] = d3;
    // borrowed (m0 odd) and the addition of p did not carry out (neg 0)
    return m0 & ~neg & 1u;
}

// (a + b) mod p for a, b below 2^255 (their sum has no carry out; gost_add
// takes operands up to p).
TAVEL_FE_INLINE void gost_add_asm(Fe &r, const Fe &a, const Fe &b) noexcept {
    uint64_t s0 = a.v[0], s1 = a.v[1], s2 = a.v[2], s3 = a.v[3], d0, d1, d2, d3;
    const uint64_t top = uint64_t{1} << 63;
    __asm__(
        "addq %[b0], %[s0]\n\t"
        "adcq %[b1], %[s1]\n\t"
        "adcq %[b2], %[s2]\n\t"
        "adcq %[b3], %[s3]\n\t"
        TAVEL_FE_COPY_MINUS_P TAVEL_FE_KEEP_UNLESS_BORROW
        : [s0] "+&r"(s0), [s1] "+&r"(s1), [s2] "+&r"(s2), [s3] "+&r"(s3), [d0] "=&r"(d0),
          [d1] "=&r"(d1), [d2] "=&r"(d2), [d3] "=&r"(d3)
        : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3]), [top] "r"(top)
        : "cc");
    set_limbs(r, s0, s1, s2, s3);
}
#endif

#if defined(TAVEL_FE64)
namespace detail {
// v mod p (p = 2^255 + C, C = 0x431 for the built-in field) for any v
// below 2^260 held as t0..t3 and q = v >> 255 (bit 255 of t3 is ignored):
// v = q*2^255 + L = L - q*C (mod p). That difference
// is below 2^255 < p, or negative, and then plus p it is in [0, p). Both
// F = L - q*C and F + p = (L + 2^255) - (q - 1)*C are formed, the
// borrow of F picks one: exact for every v, no rare path.
template <bool kAsm = true, unsigned C = 0x431>
TAVEL_FE_INLINE void gost_fold_small(Fe &r, uint64_t t0, uint64_t t1, uint64_t t2, uint64_t t3,
                                     uint64_t q) noexcept {
    const uint64_t l3 = t3 & ~(uint64_t{1} << 63);
    const uint64_t qc = q * C;
    const uint64_t qg = qc - C;
#if defined(TAVEL_FE_ASM)
    if constexpr (kAsm) {
        uint64_t f0 = t0, f1 = t1, f2 = t2, f3 = l3;
        uint64_t g0 = t0, g1 = t1, g2 = t2, g3 = l3 | (uint64_t{1} << 63);
        __asm__(
            "subq %[qg], %[g0]\n\t"
            "sbbq $0, %[g1]\n\t"
            "sbbq $0, %[g2]\n\t"
            "sbbq $0, %[g3]\n\t"
            "subq %[qc], %[f0]\n\t"
            "sbbq $0, %[f1]\n\t"
            "sbbq $0, %[f2]\n\t"
            "sbbq $0, %[f3]\n\t"
            "cmovcq %[g0], %[f0]\n\t"
            "cmovcq %[g1], %[f1]\n\t"
            "cmovcq %[g2], %[f2]\n\t"
            "cmovcq %[g3], %[f3]\n\t"
            : [f0] "+&r"(f0), [f1] "+&r"(f1), [f2] "+&r"(f2), [f3] "+&r"(f3), [g0] "+&r"(g0),
              [g1] "+&r"(g1), [g2] "+&r"(g2), [g3] "+&r"(g3)
            : [qc] "r"(qc), [qg] "r"(qg)
            : "cc");
        set_limbs(r, f0, f1, f2, f3);
        return;
    }
#endif
    uint64_t f0, f1, f2, f3, g0, g1, g2, g3;
    u8c b = sbb64(0, t0, qc, f0);
    b = sbb64(b, t1, 0, f1);
    b = sbb64(b, t2, 0, f2);
    b = sbb64(b, l3, 0, f3);
    u8c b2 = sbb64(0, t0, qg, g0);
    b2 = sbb64(b2, t1, 0, g1);
    b2 = sbb64(b2, t2, 0, g2);
    sbb64(b2, l3 | (uint64_t{1} << 63), 0, g3);
    const uint64_t use = opaque(uint64_t{0} - b);
    r.v[0] = (g0 & use) | (f0 & ~use);
    r.v[1] = (g1 & use) | (f1 & ~use);
    r.v[2] = (g2 & use) | (f2 & ~use);
    r.v[3] = (g3 & use) | (f3 & ~use);
}

// a * 2^s as five limbs (s = 1..3).
template <int S>
TAVEL_FE_INLINE void shl_small(const Fe &a, uint64_t &t0, uint64_t &t1, uint64_t &t2, uint64_t &t3,
                               uint64_t &t4) noexcept {
    t4 = a.v[3] >> (64 - S);
    t3 = (a.v[3] << S) | (a.v[2] >> (64 - S));
    t2 = (a.v[2] << S) | (a.v[1] >> (64 - S));
    t1 = (a.v[1] << S) | (a.v[0] >> (64 - S));
    t0 = a.v[0] << S;
}

// (t0..t4) += a, or -= a when Sub, for a 256-bit a. kAsm false: the
// portable carry chain.
#define TAVEL_FE_ADD5_ASM(OP, OPC) \
    __asm__(OP " %[a0], %[t0]\n\t" OPC " %[a1], %[t1]\n\t" OPC " %[a2], %[t2]\n\t" \
            OPC " %[a3], %[t3]\n\t" OPC " $0, %[t4]\n\t" \
            : [t0] "+&r"(t0), [t1] "+&r"(t1), [t2] "+&r"(t2), [t3] "+&r"(t3), [t4] "+&r"(t4) \
            : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3]) \
            : "cc")
template <bool Sub, bool kAsm>
TAVEL_FE_INLINE void add5(uint64_t &t0, uint64_t &t1, uint64_t &t2, uint64_t &t3, uint64_t &t4,
                          const Fe &a) noexcept {
#if defined(TAVEL_FE_ASM)
    if constexpr (kAsm) {
        if constexpr (Sub) {
            TAVEL_FE_ADD5_ASM("subq", "sbbq");
        } else {
            TAVEL_FE_ADD5_ASM("addq", "adcq");
        }
        return;
    }
#endif
    const auto step = [](u8c c, uint64_t x, uint64_t y, uint64_t &r) {
        return Sub ? sbb64(c, x, y, r) : adc64(c, x, y, r);
    };
    u8c c = step(0, t0, a.v[0], t0);
    c = step(c, t1, a.v[1], t1);
    c = step(c, t2, a.v[2], t2);
    c = step(c, t3, a.v[3], t3);
    t4 = Sub ? t4 - c : t4 + c;
}
#undef TAVEL_FE_ADD5_ASM

// v mod p for p = 2^255 + C (q = v >> 255) or p = 2^256 - C (t4 = v >> 256),
// v below 2^260 as t0..t3 and those high bits.
template <class M, bool kAsm>
TAVEL_FE_INLINE void fold_small(Fe &r, uint64_t t0, uint64_t t1, uint64_t t2, uint64_t t3, uint64_t q,
                                uint64_t t4) noexcept {
    if constexpr (M::kPlus) {
        gost_fold_small<kAsm, M::kC>(r, t0, t1, t2, t3, q);
    } else {
        fold_minus_small<M::kC, kAsm>(r, t0, t1, t2, t3, t4);
    }
}

// r = k*a mod p of the built-in field (or a field with its own fold, M) for
// any 256-bit a, k = 2, 3, 4, 7, 8.
// kAsm false: the portable carry chains (also taken where there is no assembly).
template <int K, bool kAsm = true, class M = ModGost>
TAVEL_FE_INLINE void gost_mul_small(Fe &r, const Fe &a) noexcept {
    uint64_t t0, t1, t2, t3, t4;
    if constexpr (K == 2 || K == 4 || K == 8) {
        shl_small<K == 2 ? 1 : K == 4 ? 2 : 3>(a, t0, t1, t2, t3, t4);
    } else if constexpr (K == 3) {
        shl_small<1>(a, t0, t1, t2, t3, t4);
        add5<false, kAsm>(t0, t1, t2, t3, t4, a);
    } else {
        static_assert(K == 7, "k = 2, 3, 4, 7 or 8");
        shl_small<3>(a, t0, t1, t2, t3, t4);
        add5<true, kAsm>(t0, t1, t2, t3, t4, a);
    }
    // q = v >> 255; for a power of two it comes straight from a
    const uint64_t q = (K == 2 || K == 4 || K == 8) ? a.v[3] >> (K == 2 ? 62 : K == 4 ? 61 : 60)
                                                    : (t4 << 1) | (t3 >> 63);
    fold_small<M, kAsm>(r, t0, t1, t2, t3, q, t4);
}

// (a + b) mod p for any 256-bit operands: the sum below 2^257 through the
// same fold.
template <bool kAsm = true, class M = ModGost>
TAVEL_FE_INLINE void gost_add_fold(Fe &r, const Fe &a, const Fe &b) noexcept {
    uint64_t t0 = a.v[0], t1 = a.v[1], t2 = a.v[2], t3 = a.v[3], t4 = 0;
    add5<false, kAsm>(t0, t1, t2, t3, t4, b);
    fold_small<M, kAsm>(r, t0, t1, t2, t3, (t4 << 1) | (t3 >> 63), t4);
}
}  // namespace detail
#endif

// r = (a + b) mod m.
template <class M>
TAVEL_FE_INLINE void fe_add(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE64)
    if constexpr (M::kSpecial || M::kFold) {
        // the fold for every operand: no branch on the operands' top bits
        detail::gost_add_fold<true, M>(r, a, b);
        return;
    }
#endif
    const Fe p = modulus_of(m);
    limb s[kLimbs];
    if (m.top()) {
        // m > 2^255: each operand is below 2^256 < 2m, so one masked
        // subtraction each brings it below m, and the sum is below 2m
        Fe aa, bb;
        limb d[kLimbs];
        select_limbs(aa.v, limb{0} - sub_limbs(d, a.v, p.v), a.v, d);
        select_limbs(bb.v, limb{0} - sub_limbs(d, b.v, p.v), b.v, d);
        const limb c = add_limbs(s, aa.v, bb.v);
        const limb br = sub_limbs(d, s, p.v);
        select_limbs(r.v, limb{0} - ((c | (br ^ 1u)) & 1u), d, s);
        return;
    }
#if defined(TAVEL_FE64)
    if (m.operands_below() || (lt_mask(a, p) & lt_mask(b, p)) != 0) {
        uint64_t s0, s1, s2, s3;
        u8c c = adc64(0, a.v[0], b.v[0], s0);
        c = adc64(c, a.v[1], b.v[1], s1);
        c = adc64(c, a.v[2], b.v[2], s2);
        c = adc64(c, a.v[3], b.v[3], s3);
        // Operands below m: the sum is below 2m and one subtraction is exact.
        reduce_once64(m, r, s0, s1, s2, s3, c, false);
        return;
    }
#endif
    if (!m.operands_below() && (lt_mask(a, p) & lt_mask(b, p)) == 0) {  // only for operands at or above m
        Fe aa = a, bb = b;
        detail::reduce_slow(aa, p);
        detail::reduce_slow(bb, p);
        const limb c = add_limbs(s, aa.v, bb.v);
        reduce_once(m, r, s, c);
        return;
    }
    const limb c = add_limbs(s, a.v, b.v);
    reduce_once(m, r, s, c);
}

namespace detail {
// a - b + k*m with the least k, for a < b where one addition of m is not enough.
void sub_slow(Fe &r, const Fe &a, const Fe &b, const Fe &m) noexcept;
}  // namespace detail

// r = a - b with the semantics described at the top.

template <class M>
TAVEL_FE_INLINE void fe_sub(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE64)
    if constexpr (M::kFold) {
        detail::fold_sub<M>(r, a, b);
        return;
    }
#endif
    const Fe p = modulus_of(m);
#if defined(TAVEL_FE_ASM)
    if constexpr (M::kSpecial) {
        uint64_t out[4];
        if (gost_sub_asm(out, a, b) != 0) {
            const Fe aa = a, bb = b;
            detail::sub_slow(r, aa, bb, p);
            return;
        }
        set_limbs(r, out[0], out[1], out[2], out[3]);
        return;
    }
#endif
#if defined(TAVEL_FE64)
    {
        uint64_t d0, d1, d2, d3;
        u8c br = sbb64(0, a.v[0], b.v[0], d0);
        br = sbb64(br, a.v[1], b.v[1], d1);
        br = sbb64(br, a.v[2], b.v[2], d2);
        br = sbb64(br, a.v[3], b.v[3], d3);
        const uint64_t mk = uint64_t{0} - br;
        uint64_t s0, s1, s2, s3;
        u8c c = adc64(0, d0, p.v[0] & mk, s0);
        c = adc64(c, d1, p.v[1] & mk, s1);
        c = adc64(c, d2, p.v[2] & mk, s2);
        c = adc64(c, d3, p.v[3] & mk, s3);
        if (m.top()) {
            // m > 2^255: b - a < 2^256 < 2m, so a second masked addition of m
            // (when the first left a borrow) gives the least k
            const uint64_t mk2 = uint64_t{0} - (br & (c ^ 1u));
            c = adc64(0, s0, p.v[0] & mk2, s0);
            c = adc64(c, s1, p.v[1] & mk2, s1);
            c = adc64(c, s2, p.v[2] & mk2, s2);
            adc64(c, s3, p.v[3] & mk2, s3);
        } else if (!m.operands_below() && (br & (c ^ 1u)) != 0) {  // only for b far above a (b at or above m)
            const Fe aa = a, bb = b;
            detail::sub_slow(r, aa, bb, p);
            return;
        }
        set_limbs(r, s0, s1, s2, s3);
        return;
    }
#endif
    limb d[kLimbs];
    const limb br = sub_limbs(d, a.v, b.v);
    limb pm[kLimbs];
    for (int i = 0; i < kLimbs; ++i) pm[i] = p.v[i] & (limb{0} - br);
    limb s[kLimbs];
    const limb c = add_limbs(s, d, pm);
    if (m.top()) {
        // m > 2^255: b - a < 2^256 < 2m, so a second masked addition of m
        // (when the first left a borrow) gives the least k
        const limb mk2 = limb{0} - (br & (c ^ 1u));
        for (int i = 0; i < kLimbs; ++i) pm[i] = p.v[i] & mk2;
        add_limbs(s, s, pm);
    } else if (!m.operands_below() && (br & (c ^ 1u)) != 0) {  // only for b far above a (b at or above m)
        const Fe aa = a, bb = b;
        detail::sub_slow(r, aa, bb, p);
        return;
    }
    std::memcpy(r.v, s, sizeof s);
}

namespace detail {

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

// r = d + (p & mk) mod 2^256, mk all ones or zero.
TAVEL_FE_INLINE void add_p_masked(Fe &r, const limb *d, limb mk) noexcept {
    limb c = lc_adc(0, d[0], mk & 0x431u, r.v[0]);
    for (int i = 1; i < kLimbs - 1; ++i) c = lc_adc(c, d[i], 0, r.v[i]);
    lc_adc(c, d[kLimbs - 1], mk & kTop, r.v[kLimbs - 1]);
}

// r = v mod p for p = 2^255 + 0x431 and v = hi*2^256 + (v0..), hi below
// 2^16: with q = v >> 255, v - q*p = (v mod 2^255) - q*0x431 lies in
// (-p, p), and one masked addition of p brings it into [0, p). (The form
// for any limb width; gost_fold_small is the 64-bit one. The multiples of
// gost_mul_small32 take F and F + p side by side instead: quicker there,
// slower here, as measured on i386.)
TAVEL_FE_INLINE void gost_fold(Fe &r, const limb *v, limb hi) noexcept {
    const limb q = (hi << 1) | (v[kLimbs - 1] >> (kLimbBits - 1));
    limb d[kLimbs];
    limb br = lc_sbb(0, v[0], q * 0x431u, d[0]);
    for (int i = 1; i < kLimbs - 1; ++i) br = lc_sbb(br, v[i], 0, d[i]);
    br = lc_sbb(br, v[kLimbs - 1] & (kTop - 1), 0, d[kLimbs - 1]);
    add_p_masked(r, d, limb{0} - br);
}

}  // namespace detail

#if !defined(TAVEL_FE64)
namespace detail {
// k*a mod p of the built-in field on 32-bit limbs for any a (k below 16):
// the fold of the 64-bit form, v = q*2^255 + L = L - q*0x431 (mod p), with
// F = L - q*0x431 and F + p formed and the borrow of F picking one (for one
// multiple quicker than times_small and gost_fold, as measured on i386).
template <unsigned K>
inline void gost_mul_small32(Fe &r, const Fe &a) noexcept {
    static_assert(K < 16, "the product must stay below 2^260");
    limb t[kLimbs], f[kLimbs], g[kLimbs];
    limb c = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const dlimb v = static_cast<dlimb>(a.v[i]) * K + c;
        t[i] = static_cast<limb>(v);
        c = static_cast<limb>(v >> kLimbBits);
    }
    constexpr limb top = limb{1} << (kLimbBits - 1);
    const limb q = (c << 1) | (t[kLimbs - 1] >> (kLimbBits - 1));
    t[kLimbs - 1] &= ~top;
    const limb qc = q * 0x431u;
    limb bf = 0, bg = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const limb gi = i == kLimbs - 1 ? (t[i] | top) : t[i];
        bf = lc_sbb(bf, t[i], i == 0 ? qc : 0, f[i]);
        bg = lc_sbb(bg, gi, i == 0 ? qc - 0x431u : 0, g[i]);
    }
    select_limbs(r.v, limb{0} - bf, g, f);
}
}  // namespace detail
#endif

// Small multiples with the results of the chained additions they replace,
// for any operands: fe_x2 = a + a, fe_x3 = (a + a) + a, fe_x4 = twice fe_x2,
// fe_x8 = three doublings, each step fe_add, so each is k*a mod m fully
// reduced; fe_x7 = fe_sub(fe_x8(a), a), which is 7a mod m as well (the
// first operand is below m, so the difference comes out in [0, m)).
// The built-in field takes the exact fold instead, except for 2a and 3a
// where there are assembly additions or no 64-bit limbs (there the
// additions are the shorter chains).
template <int K, class M>
TAVEL_FE_INLINE void fe_small_multiple(const M &m, Fe &r, const Fe &a) noexcept {
    static_assert(K == 2 || K == 3 || K == 4 || K == 7 || K == 8, "k = 2, 3, 4, 7 or 8");
#if defined(TAVEL_FE64) && !defined(TAVEL_FE_ASM)
    constexpr bool kGostFold = M::kSpecial || M::kFold;
#elif defined(TAVEL_FE64)
    constexpr bool kGostFold = (M::kSpecial && K >= 4) || M::kFold;
#else
    constexpr bool kGostFold = M::kSpecial && K >= 4;
#endif
    if constexpr (kGostFold) {
#if defined(TAVEL_FE64)
        detail::gost_mul_small<K, true, M>(r, a);
#else
        detail::gost_mul_small32<K>(r, a);
#endif
    } else if constexpr (K == 2) {
        fe_add(m, r, a, a);
    } else {
        Fe t;
        fe_add(m, t, a, a);
        for (int i = (K == 2 || K == 3) ? 1 : K == 4 ? 2 : 3; i > 1; --i) fe_add(m, t, t, t);
        if constexpr (K == 3) {
            fe_add(m, r, t, a);
        } else if constexpr (K == 7) {
            fe_sub(m, r, t, a);
        } else {
            r = t;
        }
    }
}
template <class M>
TAVEL_FE_INLINE void fe_x2(const M &m, Fe &r, const Fe &a) noexcept { fe_small_multiple<2>(m, r, a); }
template <class M>
TAVEL_FE_INLINE void fe_x3(const M &m, Fe &r, const Fe &a) noexcept { fe_small_multiple<3>(m, r, a); }
template <class M>
TAVEL_FE_INLINE void fe_x4(const M &m, Fe &r, const Fe &a) noexcept { fe_small_multiple<4>(m, r, a); }
template <class M>
TAVEL_FE_INLINE void fe_x7(const M &m, Fe &r, const Fe &a) noexcept { fe_small_multiple<7>(m, r, a); }
template <class M>
TAVEL_FE_INLINE void fe_x8(const M &m, Fe &r, const Fe &a) noexcept { fe_small_multiple<8>(m, r, a); }

#if defined(TAVEL_FE_ASM)
namespace detail {
// (a + (a odd ? p : 0)) / 2 of the built-in field, the sum's carry shifted in.
TAVEL_FE_INLINE void gost_half_asm(Fe &r, const Fe &a) noexcept {
    uint64_t s0 = a.v[0], s1 = a.v[1], s2 = a.v[2], s3 = a.v[3], m0, m3;
    __asm__(
        "movl %k[s0], %k[m0]\n\t"
        "andl $1, %k[m0]\n\t"
        "negq %[m0]\n\t"
        "movq %[m0], %[m3]\n\t"
        "andl $0x431, %k[m0]\n\t"
        "shlq $63, %[m3]\n\t"
        "addq %[m0], %[s0]\n\t"
        "adcq $0, %[s1]\n\t"
        "adcq $0, %[s2]\n\t"
        "adcq %[m3], %[s3]\n\t"
        "sbbq %[m3], %[m3]\n\t"
        : [s0] "+&r"(s0), [s1] "+&r"(s1), [s2] "+&r"(s2), [s3] "+&r"(s3), [m0] "=&r"(m0),
          [m3] "=&r"(m3)
        :
        : "cc");
    r.v[0] = (s0 >> 1) | (s1 << 63);
    r.v[1] = (s1 >> 1) | (s2 << 63);
    r.v[2] = (s2 >> 1) | (s3 << 63);
    r.v[3] = (s3 >> 1) | (m3 << 63);
}

// p - a of the built-in field (mod 2^256), and whether a is not zero (all ones).
TAVEL_FE_INLINE uint64_t gost_neg_asm(Fe &d, const Fe &a) noexcept {
    uint64_t d0 = 0x431, d1 = 0, d2 = 0, d3 = uint64_t{1} << 63, nz = a.v[0], nzm;
    __asm__(
        "subq %[a0], %[d0]\n\t"
        "sbbq %[a1], %[d1]\n\t"
        "sbbq %[a2], %[d2]\n\t"
        "sbbq %[a3], %[d3]\n\t"
        "orq %[a1], %[nz]\n\t"
        "orq %[a2], %[nz]\n\t"
        "orq %[a3], %[nz]\n\t"
        "negq %[nz]\n\t"
        "sbbq %[nzm], %[nzm]\n\t"
        : [d0] "+&r"(d0), [d1] "+&r"(d1), [d2] "+&r"(d2), [d3] "+&r"(d3), [nz] "+&r"(nz),
          [nzm] "=&r"(nzm)
        : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3])
        : "cc");
    set_limbs(d, d0, d1, d2, d3);
    return nzm;
}
}  // namespace detail
#endif

// a/2 mod m for a value below m: a, or a + m, shifted right.
template <class M>
TAVEL_FE_INLINE void fe_half(const M &m, Fe &r, const Fe &a) noexcept {
#if defined(TAVEL_FE_ASM)
    if constexpr (M::kSpecial) {
        detail::gost_half_asm(r, a);
        return;
    }
#endif
    const Fe p = modulus_of(m);
    const limb odd = limb{0} - (a.v[0] & 1u);
    limb pm[kLimbs];
    for (int i = 0; i < kLimbs; ++i) pm[i] = p.v[i] & odd;
    limb s[kLimbs];
    const limb c = add_limbs(s, a.v, pm);
    for (int i = 0; i < kLimbs - 1; ++i) r.v[i] = (s[i] >> 1) | (s[i + 1] << (kLimbBits - 1));
    r.v[kLimbs - 1] = (s[kLimbs - 1] >> 1) | (c << (kLimbBits - 1));
}

// Negation of a value below m: m - a, and 0 for 0.
template <class M>
inline void fe_neg(const M &m, Fe &r, const Fe &a) noexcept {
#if defined(TAVEL_FE_ASM)
    if constexpr (M::kSpecial) {
        Fe d;
        const uint64_t nz = detail::gost_neg_asm(d, a);
        for (int i = 0; i < kLimbs; ++i) r.v[i] = d.v[i] & nz;
        return;
    }
#endif
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    sub_limbs(d, p.v, a.v);
    const limb z = zero_mask(a);
    for (int i = 0; i < kLimbs; ++i) r.v[i] = d[i] & ~z;
}

// Conditional negation (mask all ones: negate) of a value below m, constant time.
template <class M>
inline void fe_cneg(const M &m, Fe &r, const Fe &a, limb mask) noexcept {
#if defined(TAVEL_FE_ASM)
    if constexpr (M::kSpecial) {
        Fe d;
        const uint64_t use = detail::gost_neg_asm(d, a) & mask;
        for (int i = 0; i < kLimbs; ++i) r.v[i] = opaque((d.v[i] & use) | (a.v[i] & ~use));
        return;
    }
#endif
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    sub_limbs(d, p.v, a.v);
    limb nz = 0;
    for (int i = 0; i < kLimbs; ++i) nz |= a.v[i];
    const limb nzmask = limb{0} - static_cast<limb>((nz | (limb{0} - nz)) >> (kLimbBits - 1));
    const limb use = mask & nzmask;
    select_limbs(r.v, use, d, a.v);
}

// R mod m, the Montgomery form of one.
template <class M>
inline Fe mont_one(const M &m) noexcept {
    const Fe p = modulus_of(m);
    Fe r;
    const Fe zero{};
    sub_limbs(r.v, zero.v, p.v);  // 2^256 - m
    if (lt_mask(r, p) == 0) detail::reduce_slow(r, p);
    return r;
}

// One in the form of the modulus kind (R mod m, or 1 in the plain form).
template <class M>
inline Fe fe_one(const M &m) noexcept {
    if constexpr (M::kPlain) {
        return fe_small(1);
    } else {
        return mont_one(m);
    }
}

// Moves between the Montgomery form of the built-in field and the plain form
// (any 256-bit input; the result is fully reduced).
inline Fe fe_to_plain(const Fe &x) noexcept {
    Fe r;
#if defined(TAVEL_FE64)
    // x * R^-1 mod p as one plain product by R^-1 mod p (the same fully
    // reduced value as the Montgomery product by one).
    static constexpr Fe kRInv{{0x6dfca8eac41d976du, 0x1ff85d86528cc3a3u, 0x2480d5c54ef89a9au,
                               0x3801e89e6b5ccf17u}};
    plain_mul(r, x, kRInv);
#else
    fe_mul(ModGost{}, r, x, fe_small(1));
#endif
    return r;
}
inline Fe fe_from_plain(const Fe &x) noexcept {
    Fe rm;  // R mod p = 2^255 - 0x431
    for (int i = 0; i < kLimbs; ++i) rm.v[i] = ~limb{0};
    rm.v[0] -= 0x430;
    rm.v[kLimbs - 1] >>= 1;
    Fe r;
    plain_mul(r, x, rm);
    return r;
}

// dst = base^e in Montgomery arithmetic (left to right, from the first set
// bit of e); e as eight interface words. Exponent zero gives R mod m. The
// running time depends on e only.
template <class M>
inline Fe fe_pow(const M &m, const Fe &base, const uint32_t *e) noexcept {
    Fe t = fe_one(m);
    bool started = false;
    for (int i = 0; i < 256; ++i) {
        const uint32_t bit = (e[i >> 5] >> (31 - (i & 31))) & 1u;
        if (started) fe_sqr(m, t, t);
        if (bit != 0) {
            fe_mul(m, t, t, base);
            started = true;
        }
    }
    return t;
}

}  // namespace tavel::sign2001
