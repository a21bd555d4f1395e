// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The built-in field's routines for the rescheduled curve step (plain form,
// p = 2^255 + 0x431): small linear combinations KA*a +- KB*b with one
// reduction, exact for any 256-bit operands; products left partly reduced
// (below 2^256, congruent mod p); sums and differences of values below p.
#pragma once

#include <cstdint>

#include "field256.hpp"

namespace tavel::sign2001 {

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
    uint64_t n0, n1, n2, n3, v4, h0 = 0, h1 = 0;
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
    // v = KB*n: by mulx unless KB is one
    if constexpr (KB != 1) {
        __asm__("movl %[kb], %%edx\n\t"
                "mulxq %[n0], %[n0], %[h0]\n\t"
                "mulxq %[n1], %[n1], %[h1]\n\t"
                "addq %[h0], %[n1]\n\t"
                "mulxq %[n2], %[n2], %[h0]\n\t"
                "adcq %[h1], %[n2]\n\t"
                "mulxq %[n3], %[n3], %[h1]\n\t"
                "adcq %[h0], %[n3]\n\t"
                "adcq %[h1], %[v4]\n\t"
                : [n0] "+&r"(n0), [n1] "+&r"(n1), [n2] "+&r"(n2), [n3] "+&r"(n3), [v4] "+&r"(v4),
                  [h0] "=&r"(h0), [h1] "=&r"(h1)
                : [kb] "i"(KB)
                : "rdx", "cc");
    }
    // v += KA*a: a plain addition when KA is one
    if constexpr (KA == 1) {
        __asm__("addq %[a0], %[n0]\n\t"
                "adcq %[a1], %[n1]\n\t"
                "adcq %[a2], %[n2]\n\t"
                "adcq %[a3], %[n3]\n\t"
                "adcq $0, %[v4]\n\t"
                : [n0] "+&r"(n0), [n1] "+&r"(n1), [n2] "+&r"(n2), [n3] "+&r"(n3), [v4] "+&r"(v4)
                : [a0] "m"(a.v[0]), [a1] "m"(a.v[1]), [a2] "m"(a.v[2]), [a3] "m"(a.v[3])
                : "cc");
    } else {
        __asm__("movl %[ka], %%edx\n\t"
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
                : [n0] "+&r"(n0), [n1] "+&r"(n1), [n2] "+&r"(n2), [n3] "+&r"(n3), [v4] "+&r"(v4),
                  [h0] "=&r"(h0), [h1] "=&r"(h1)
                : [a0] "m"(a.v[0]), [a1] "m"(a.v[1]), [a2] "m"(a.v[2]), [a3] "m"(a.v[3]), [ka] "i"(KA)
                : "rdx", "cc");
    }
    // q = v >> 255; (v mod 2^255) - q*0x431, plus p when negative
    __asm__("shldq $1, %[n3], %[v4]\n\t"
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
            :
            : "cc");
    set_limbs(r, n0, n1, n2, n3);
}
}  // namespace detail
#endif

template <unsigned KA, unsigned KB, bool Neg>
TAVEL_FE_INLINE void gost_lin(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if (detail::have_adx()) {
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
namespace detail {
// The rare corrections of the partly reduced results, done always and
// masked (mask all ones or zero): r + 2^256 - p = r + 2^255 - 0x431 after a
// carry out of 2^256, r - 2^256 + p = r + 2^255 + 0x431 (mod 2^256) after a
// borrow.
inline void lazy_carry(Fe &r, limb mask) noexcept {
    Fe k;
    for (auto &w : k.v) w = mask;
    k.v[0] = ~limb{0x430} & mask;
    k.v[kLimbs - 1] = (~limb{0} >> 1) & mask;
    add_limbs(r.v, r.v, k.v);
}
inline void lazy_borrow(Fe &r, limb mask) noexcept {
    Fe k{};
    k.v[0] = 0x431 & mask;
    k.v[kLimbs - 1] = kTop & mask;
    add_limbs(r.v, r.v, k.v);
}
}  // namespace detail

#if defined(TAVEL_FE_PLAIN_ASM)
namespace detail {
// The products by the lazy fold (the processor has mulx and adcx/adox); the
// carry below 2^-230 for any operands.
TAVEL_FE_INLINE void lazy_mul_asm(Fe &r, const Fe &a, const Fe &b) noexcept {
    lazy_carry(r, plain_mul_asm<true>(r, a, b));
}
TAVEL_FE_INLINE void lazy_sqr_asm(Fe &r, const Fe &a) noexcept {
    lazy_carry(r, plain_sqr_asm<true>(r, a));
}
}  // namespace detail
#endif

// r = a*b and r = a*a, congruent mod p and below 2^256 (fully reduced where
// the processor lacks the product instructions).
template <class M>
TAVEL_FE_INLINE void lazy_mul(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if constexpr (M::kSpecial && M::kPlain) {
        if (detail::have_adx()) {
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
    if constexpr (M::kSpecial && M::kPlain) {
        if (detail::have_adx()) {
            detail::lazy_sqr_asm(r, a);
            return;
        }
    }
#endif
    fe_sqr(m, r, a);
}

// (a + b) mod p and (a - b) mod p for a and b below p. Kept beside
// gost_add_asm (operands below 2^255: no carry out to take) and gost_sub_asm
// (any operands, the rare negative result reported): fewer instructions each.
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
            TAVEL_FE_COPY_MINUS_P
            "sbbq $0, %[c]\n\t"  // borrows (keep the sum) only for carry 0 and borrow 1
            TAVEL_FE_KEEP_UNLESS_BORROW
            : [s0] "+&r"(s0), [s1] "+&r"(s1), [s2] "+&r"(s2), [s3] "+&r"(s3), [d0] "=&r"(d0),
              [d1] "=&r"(d1), [d2] "=&r"(d2), [d3] "=&r"(d3), [c] "=&r"(c)
            : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3]), [top] "r"(top)
            : "cc");
    set_limbs(r, s0, s1, s2, s3);
#else
    limb s[kLimbs], d[kLimbs];
    const limb c = add_limbs(s, a.v, b.v);
    const limb br = sub_limbs(d, s, modulus_of(ModGost{}).v);
    // the sum minus p unless that borrowed past the carry
    const limb keep = limb{0} - (br & (c ^ 1u));
    select_limbs(r.v, keep, s, d);
#endif
}
TAVEL_FE_INLINE void gost_sub(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_ASM)
    uint64_t d0 = a.v[0], d1 = a.v[1], d2 = a.v[2], d3 = a.v[3], mk, m0;
    __asm__(TAVEL_FE_SUB_ADD_P
            : [d0] "+&r"(d0), [d1] "+&r"(d1), [d2] "+&r"(d2), [d3] "+&r"(d3), [mk] "=&r"(mk),
              [m0] "=&r"(m0)
            : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3])
            : "cc");
    set_limbs(r, d0, d1, d2, d3);
#else
    limb d[kLimbs];
    const limb br = sub_limbs(d, a.v, b.v);
    detail::add_p_masked(r, d, limb{0} - br);
#endif
}

// ---- sums and differences of partly reduced values ----------------------
// For any 256-bit a and b: r congruent to a + b or a - b and below 2^256.
// The carry (borrow) out of 2^256 is folded back as -0x862 (+0x862), since
// 2^256 = -0x862 (mod p); that fold itself carries (borrows) only for
// results within 0x862 of 2^256 (of 0), left to the rare corrections.
namespace detail {
// a - b (Sub) or a + b, then the carry or borrow out of 2^256 folded back.
template <bool Sub>
TAVEL_FE_INLINE void gost_lazy_chain(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_ASM)
    uint64_t d0 = a.v[0], d1 = a.v[1], d2 = a.v[2], d3 = a.v[3], m;
#define TAVEL_FE_LAZY_ASM(OP, OPC, FOLD, FOLDC)                                                   \
    __asm__(OP " %[b0], %[d0]\n\t" OPC " %[b1], %[d1]\n\t" OPC " %[b2], %[d2]\n\t" OPC          \
               " %[b3], %[d3]\n\t"                                                            \
               "sbbq %[m], %[m]\n\t"                                                          \
               "andl $0x862, %k[m]\n\t" FOLD " %[m], %[d0]\n\t" FOLDC " $0, %[d1]\n\t" FOLDC \
               " $0, %[d2]\n\t" FOLDC " $0, %[d3]\n\t"                                        \
               "sbbq %[m], %[m]\n\t"                                                          \
            : [d0] "+&r"(d0), [d1] "+&r"(d1), [d2] "+&r"(d2), [d3] "+&r"(d3), [m] "=&r"(m)      \
            : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3])         \
            : "cc")
    if constexpr (Sub) {
        TAVEL_FE_LAZY_ASM("subq", "sbbq", "addq", "adcq");
    } else {
        TAVEL_FE_LAZY_ASM("addq", "adcq", "subq", "sbbq");
    }
#undef TAVEL_FE_LAZY_ASM
    set_limbs(r, d0, d1, d2, d3);
    const limb rare = m;
#else
    limb d[kLimbs];
    limb c;
    if constexpr (Sub) {
        const limb br = sub_limbs(d, a.v, b.v);
        c = lc_adc(0, d[0], (limb{0} - br) & 0x862u, r.v[0]);
        for (int i = 1; i < kLimbs; ++i) c = lc_adc(c, d[i], 0, r.v[i]);
    } else {
        const limb cy = add_limbs(d, a.v, b.v);
        c = lc_sbb(0, d[0], (limb{0} - cy) & 0x862u, r.v[0]);
        for (int i = 1; i < kLimbs; ++i) c = lc_sbb(c, d[i], 0, r.v[i]);
    }
    const limb rare = limb{0} - c;
#endif
    if constexpr (Sub) {
        lazy_carry(r, rare);
    } else {
        lazy_borrow(r, rare);
    }
}
}  // namespace detail

TAVEL_FE_INLINE void gost_sub_lazy(Fe &r, const Fe &a, const Fe &b) noexcept {
    detail::gost_lazy_chain<true>(r, a, b);
}
TAVEL_FE_INLINE void gost_add_lazy(Fe &r, const Fe &a, const Fe &b) noexcept {
    detail::gost_lazy_chain<false>(r, a, b);
}

// r mod p for r below 2^256 (< 2p): r - p when r >= p.
TAVEL_FE_INLINE void gost_canon(Fe &r) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    gost_sub_p_once(r);
#else
    limb d[kLimbs];
    const limb br = sub_limbs(d, r.v, modulus_of(ModGost{}).v);
    select_limbs(r.v, limb{0} - br, r.v, d);
#endif
}

// All ones when a value below 2^256 is 0 mod p (0 or p itself), else 0.
inline limb gost_zero_mask_lazy(const Fe &a) noexcept {
    Fe d;
    for (int i = 0; i < kLimbs; ++i) d.v[i] = a.v[i] ^ modulus_of(ModGost{}).v[i];
    return zero_mask(a) | zero_mask(d);
}
inline bool gost_is_zero_lazy(const Fe &a) noexcept { return gost_zero_mask_lazy(a) != 0; }

// ---- the operations of the rescheduled step for a modulus kind -----------
// The built-in field's forms above, or for a field with its own fold its
// fully reduced routines: every value of the step is then below p, and the
// same field elements come out.
namespace detail {
template <unsigned K, class M>
TAVEL_FE_INLINE void step_times(const M &m, Fe &r, const Fe &a) noexcept {
    if constexpr (K == 1) {
        r = a;
    } else {
        fe_small_multiple<static_cast<int>(K)>(m, r, a);
    }
}
}  // namespace detail

// KA*a + KB*b, or KA*a - KB*b when Neg, reduced.
template <unsigned KA, unsigned KB, bool Neg, class M>
TAVEL_FE_INLINE void step_lin(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    if constexpr (M::kFold) {
        Fe x, y;
        detail::step_times<KA>(m, x, a);
        detail::step_times<KB>(m, y, b);
        if constexpr (Neg) {
            fe_sub(m, r, x, y);
        } else {
            fe_add(m, r, x, y);
        }
    } else {
        static_assert(M::kSpecial, "the built-in field or a field with its own fold");
        gost_lin<KA, KB, Neg>(r, a, b);
    }
}
// a - b (Sub) or a + b.
template <bool Sub, class M>
TAVEL_FE_INLINE void step_sum(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    if constexpr (M::kFold) {
        if constexpr (Sub) {
            fe_sub(m, r, a, b);
        } else {
            fe_add(m, r, a, b);
        }
    } else {
        detail::gost_lazy_chain<Sub>(r, a, b);
    }
}
// A value of the step brought below p.
template <class M>
TAVEL_FE_INLINE void step_canon(const M &, Fe &r) noexcept {
    if constexpr (!M::kFold) gost_canon(r);
}
// All ones when a value of the step is 0 mod p.
template <class M>
TAVEL_FE_INLINE limb step_zero_mask(const M &, const Fe &a) noexcept {
    if constexpr (M::kFold) {
        return zero_mask(a);
    } else {
        return gost_zero_mask_lazy(a);
    }
}

}  // namespace tavel::sign2001
