// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The byte-sliced shuffle kernel of the block cipher, for any vector width V.
//
// Included only by the kernel files, after they have switched on their
// instruction set, so everything here has internal linkage: no inline
// function compiled for a wider instruction set can stand in for a portable
// one at link time.
//
// A group of V::kGroup blocks is held as eight registers, register p of a
// half holding byte p (0 least significant) of that word of every block:
// a[0..3] the N1 bytes, b[0..3] the N2 bytes. In that form each substitution
// is two shuffles per register (one per nibble, the table of that byte
// position), the rotation by 11 is a rotation by one register (8 bits) and a
// shift by 3 between neighbouring bytes, and only the addition of the key
// word needs its carries carried from byte to byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels.hpp"
#include "schedule.hpp"

namespace tavel::cipher {
namespace {

template <class V>
struct SlicedConsts {
    using R = typename V::reg;
    R lo[4], hi[4];  // nibble tables of each byte position
    R key[8][4];     // byte p of key word i in every byte
    R keyx[8][4];    // the same ^ 0x80, for the unsigned comparisons
    R low4, bias, ones, high5, low3;
};

template <class V>
TAVEL_FORCE_INLINE void load_sliced_consts(const nibble_tables &n, const uint32_t k[8],
                                           SlicedConsts<V> &c) noexcept {
    for (int p = 0; p < 4; ++p) {
        c.lo[p] = V::table(n.lo[p]);
        c.hi[p] = V::table(n.hi[p]);
    }
    for (int i = 0; i < 8; ++i)
        for (int p = 0; p < 4; ++p) {
            const auto byte = static_cast<char>(k[i] >> (8 * p));
            c.key[i][p] = V::set8(byte);
            c.keyx[i][p] = V::set8(static_cast<char>(byte ^ 0x80));
        }
    c.low4 = V::set8(0x0f);
    c.bias = V::set8(static_cast<char>(0x80));
    c.ones = V::set8(static_cast<char>(0xff));
    c.high5 = V::set8(static_cast<char>(0xf8));
    c.low3 = V::set8(0x07);
}

// Key material leaves the stack: zero stores that the empty asm, which may
// read the record, keeps the optimiser from dropping.
template <class V>
TAVEL_FORCE_INLINE void wipe_sliced_keys(SlicedConsts<V> &c) noexcept {
    for (auto &w : c.key)
        for (auto &r : w) V::store(&r, V::zero());
    for (auto &w : c.keyx)
        for (auto &r : w) V::store(&r, V::zero());
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(&c) : "memory");
#endif
}

// The 8 x 8 transpose of 16-bit units within each 128-bit lane: unit j of
// v[i] becomes unit i of v[j]. Its own inverse.
template <class V>
TAVEL_FORCE_INLINE void transpose16(typename V::reg v[8]) noexcept {
    using R = typename V::reg;
    R t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = V::unpacklo16(v[2 * i], v[2 * i + 1]);
        t[2 * i + 1] = V::unpackhi16(v[2 * i], v[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) {
        R *tt = t + 4 * h, *uu = u + 4 * h;
        uu[0] = V::unpacklo32(tt[0], tt[2]);
        uu[1] = V::unpackhi32(tt[0], tt[2]);
        uu[2] = V::unpacklo32(tt[1], tt[3]);
        uu[3] = V::unpackhi32(tt[1], tt[3]);
    }
    for (int i = 0; i < 4; ++i) {
        v[2 * i] = V::unpacklo64(u[i], u[i + 4]);
        v[2 * i + 1] = V::unpackhi64(u[i], u[i + 4]);
    }
}

// Each 16-byte lane holds two blocks; gathering byte j of both into unit j
// (and back) around the transpose turns blocks into byte slices (and back).
// On the way back the shuffle order may also reverse the bytes of each word.
template <class V>
TAVEL_FORCE_INLINE void slice(typename V::reg v[8]) noexcept {
    const typename V::reg gather =
        V::lanes16(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    for (int i = 0; i < 8; ++i) v[i] = V::shuffle(v[i], gather);
    transpose16<V>(v);
}

template <class V>
TAVEL_FORCE_INLINE typename V::reg host_order() noexcept {
    return V::lanes16(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
}
template <class V>
TAVEL_FORCE_INLINE typename V::reg big_endian_order() noexcept {
    return V::lanes16(6, 4, 2, 0, 14, 12, 10, 8, 7, 5, 3, 1, 15, 13, 11, 9);
}

template <class V>
TAVEL_FORCE_INLINE void unslice(typename V::reg v[8], typename V::reg order) noexcept {
    transpose16<V>(v);
    for (int i = 0; i < 8; ++i) v[i] = V::shuffle(v[i], order);
}

// One round of the schedule in G groups: y ^= ROTL11(S(x + K)).
template <class V, std::size_t G>
struct SlicedRounds {
    using R = typename V::reg;
    const SlicedConsts<V> &c;
    R *v;

    template <std::size_t Key>
    TAVEL_FORCE_INLINE static void round(const SlicedConsts<V> &c, const R *x, R *y) noexcept {
        // s = x + K over the four bytes with the carries looked ahead, as
        // all-ones masks: byte p wraps (g) when its sum t is below the key
        // byte (a signed compare of both biased by 0x80), and passes a carry
        // on (q) when t is all ones.
        R t[4], g[3], q[3], s[4];
        for (int p = 0; p < 4; ++p) t[p] = V::add8(x[p], c.key[Key][p]);
        for (int p = 0; p < 3; ++p) g[p] = V::cmpgt8(c.keyx[Key][p], V::xor_(t[p], c.bias));
        for (int p = 1; p < 3; ++p) q[p] = V::cmpeq8(t[p], c.ones);
        const R c2 = V::or_(g[1], V::and_(q[1], g[0]));
        const R c3 = V::or_(g[2], V::and_(q[2], c2));
        s[0] = t[0];
        s[1] = V::sub8(t[1], g[0]);
        s[2] = V::sub8(t[2], c2);
        s[3] = V::sub8(t[3], c3);
        for (int p = 0; p < 4; ++p) {
            const R lo = V::and_(s[p], c.low4);
            const R hi = V::and_(V::template srl16<4>(s[p]), c.low4);
            const R out = V::xor_(V::shuffle(c.lo[p], lo), V::shuffle(c.hi[p], hi));
            // Bits 0-4 of byte p go to bits 3-7 of byte p+1, bits 5-7 to
            // bits 0-2 of byte p+2.
            y[(p + 1) & 3] = V::xor_(y[(p + 1) & 3], V::and_(V::template sll16<3>(out), c.high5));
            y[(p + 2) & 3] = V::xor_(y[(p + 2) & 3], V::and_(V::template srl16<5>(out), c.low3));
        }
    }

    template <class Rd>
    TAVEL_FORCE_INLINE void operator()(Rd) const noexcept {
        for (std::size_t j = 0; j < G; ++j) {
            if constexpr (Rd::into_b)
                round<Rd::key>(c, v + 8 * j, v + 8 * j + 4);
            else
                round<Rd::key>(c, v + 8 * j + 4, v + 8 * j);
        }
    }
};

// G groups of V::kGroup blocks in lockstep, each group as eight registers of
// blocks in order (host words); the results come back in the same form,
// their bytes in the given order (host_order or big_endian_order).
template <class V, std::size_t G, bool Decrypt>
TAVEL_FORCE_INLINE void crypt_sliced_regs(const SlicedConsts<V> &c, typename V::reg v[8 * G],
                                          typename V::reg order) noexcept {
    for (std::size_t j = 0; j < G; ++j) slice<V>(v + 8 * j);
    if constexpr (Decrypt)
        run_rounds<kDecryptOrder>(SlicedRounds<V, G>{c, v});
    else
        run_rounds<kEncryptOrder>(SlicedRounds<V, G>{c, v});
    // The result (N1, N2) is (b, a).
    for (std::size_t j = 0; j < G; ++j) {
        typename V::reg *x = v + 8 * j;
        typename V::reg w[8] = {x[4], x[5], x[6], x[7], x[0], x[1], x[2], x[3]};
        unslice<V>(w, order);
        for (int i = 0; i < 8; ++i) x[i] = w[i];
    }
}

// G groups of V::kGroup blocks each from in to out, in lockstep.
template <class V, std::size_t G, bool Decrypt>
TAVEL_FORCE_INLINE void crypt_sliced_groups(const SlicedConsts<V> &c, const uint32_t *in,
                                            uint32_t *out) noexcept {
    constexpr std::size_t W = 2 * V::kGroup / 8;  // words per register
    typename V::reg v[8 * G];
    for (std::size_t i = 0; i < 8 * G; ++i) v[i] = V::load(in + W * i);
    crypt_sliced_regs<V, G, Decrypt>(c, v, host_order<V>());
    for (std::size_t i = 0; i < 8 * G; ++i) V::store(out + W * i, v[i]);
}

template <class V, std::size_t G>
TAVEL_FORCE_INLINE void crypt_sliced(const nibble_tables &n, const uint32_t k[8],
                                     const uint32_t *in, uint32_t *out, std::size_t nblocks,
                                     bool decrypt) noexcept {
    SlicedConsts<V> c;
    load_sliced_consts<V>(n, k, c);
    std::size_t i = 0;
    if constexpr (G > 1) {
        for (; i + G * V::kGroup <= nblocks; i += G * V::kGroup) {
            if (decrypt)
                crypt_sliced_groups<V, G, true>(c, in + 2 * i, out + 2 * i);
            else
                crypt_sliced_groups<V, G, false>(c, in + 2 * i, out + 2 * i);
        }
    }
    for (; i < nblocks; i += V::kGroup) {
        if (decrypt)
            crypt_sliced_groups<V, 1, true>(c, in + 2 * i, out + 2 * i);
        else
            crypt_sliced_groups<V, 1, false>(c, in + 2 * i, out + 2 * i);
    }
    wipe_sliced_keys<V>(c);
}

// Gamma counters as registers of blocks in order (host words): the N3 words
// step by kGammaC2 modulo 2^32, the N4 words by kGammaC1 modulo 2^32 - 1.
template <class V>
struct GammaCounters {
    using R = typename V::reg;
    R next;       // the counters of the next group's first block in every block
    R offset[8];  // register i: (j C2, j C1) for each of its blocks j
    R step;       // (C2, C1) times the blocks of a group
    R n4_words;   // all ones in the N4 words
    R bias;       // 0x80000000 in every word
};

// x + d, the N4 words modulo 2^32 - 1: a wrap adds the carry back in. With
// the N4 words of x in [1, 2^32 - 1] and those of d in [0, 2^32 - 1] this is
// what that many single steps give, and the result is again in [1, 2^32 - 1].
template <class V>
TAVEL_FORCE_INLINE typename V::reg add_counters(const GammaCounters<V> &g, typename V::reg x,
                                                typename V::reg d) noexcept {
    const typename V::reg t = V::add32(x, d);
    const typename V::reg wrapped = V::cmpgt32(V::xor_(d, g.bias), V::xor_(t, g.bias));
    return V::sub32(t, V::and_(wrapped, g.n4_words));
}

template <class V>
TAVEL_FORCE_INLINE void load_gamma_counters(const uint32_t first[2], GammaCounters<V> &g) noexcept {
    constexpr std::size_t W = V::kWords, B = W / 2;  // words and blocks per register
    alignas(32) uint32_t w[W];
    for (std::size_t m = 0; m < B; ++m) {
        w[2 * m] = first[0];
        w[2 * m + 1] = first[1];
    }
    g.next = V::load(w);
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t m = 0; m < B; ++m) {
            const auto j = static_cast<uint32_t>(B * i + m);
            w[2 * m] = j * kGammaC2;
            w[2 * m + 1] = j * kGammaC1;  // below 2^32 - 1 for these j
        }
        g.offset[i] = V::load(w);
    }
    for (std::size_t m = 0; m < B; ++m) {
        w[2 * m] = static_cast<uint32_t>(V::kGroup) * kGammaC2;
        w[2 * m + 1] = static_cast<uint32_t>(V::kGroup) * kGammaC1;
    }
    g.step = V::load(w);
    g.n4_words = V::set64(-0x100000000ll);
    g.bias = V::set32(static_cast<int>(0x80000000u));
}

// G groups of gamma blocks: the counters made in registers, encrypted, their
// bytes put big-endian and XORed from src into dst; last gets the final
// gamma register.
template <class V, std::size_t G>
TAVEL_FORCE_INLINE void gamma_sliced_groups(const SlicedConsts<V> &c, GammaCounters<V> &g,
                                            const uint8_t *src, uint8_t *dst,
                                            typename V::reg &last) noexcept {
    using R = typename V::reg;
    constexpr std::size_t W = V::kWords;
    R v[8 * G];
    for (std::size_t j = 0; j < G; ++j) {
        for (std::size_t i = 0; i < 8; ++i) v[8 * j + i] = add_counters<V>(g, g.next, g.offset[i]);
        g.next = add_counters<V>(g, g.next, g.step);
    }
    crypt_sliced_regs<V, G, false>(c, v, big_endian_order<V>());
    for (std::size_t i = 0; i < 8 * G; ++i) {
        const auto *in = reinterpret_cast<const uint32_t *>(src + 4 * W * i);
        V::store(reinterpret_cast<uint32_t *>(dst + 4 * W * i), V::xor_(v[i], V::load(in)));
    }
    last = v[8 * G - 1];
}

// nblocks gamma blocks (a multiple of V::kGroup), the first with the
// counters first (N4 in [1, 2^32 - 1], as after a step); the bytes of the
// last block's gamma go to last.
template <class V, std::size_t G>
TAVEL_FORCE_INLINE void gamma_sliced(const nibble_tables &n, const uint32_t k[8],
                                     const uint32_t first[2], const uint8_t *src, uint8_t *dst,
                                     std::size_t nblocks, uint8_t last[8]) noexcept {
    SlicedConsts<V> c;
    load_sliced_consts<V>(n, k, c);
    GammaCounters<V> g;
    load_gamma_counters<V>(first, g);
    typename V::reg tail = V::zero();
    std::size_t i = 0;
    if constexpr (G > 1) {
        for (; i + G * V::kGroup <= nblocks; i += G * V::kGroup)
            gamma_sliced_groups<V, G>(c, g, src + 8 * i, dst + 8 * i, tail);
    }
    for (; i < nblocks; i += V::kGroup) gamma_sliced_groups<V, 1>(c, g, src + 8 * i, dst + 8 * i, tail);
    alignas(32) uint8_t bytes[sizeof tail];
    V::store(reinterpret_cast<uint32_t *>(bytes), tail);
    for (int b = 0; b < 8; ++b) last[b] = bytes[sizeof bytes - 8 + b];
    wipe_sliced_keys<V>(c);
}

}  // namespace
}  // namespace tavel::cipher
