// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The word-parallel shuffle kernel of the block cipher, for short runs.
//
// Included only by the kernel files, after they have switched on their
// instruction set (see sliced_kernel.hpp). Each 32-bit element of a register
// is one half of one block, so a register holds V::kWords blocks' N1 (a) or
// N2 (b) and the rounds run on whole words: the key addition is one vector
// add, the substitution two shuffles per byte position (the table of that
// position, the result kept in that byte), the rotation two shifts. It needs
// no slicing, so it pays from a few blocks on, where the byte-sliced kernel
// would spend a whole group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernels.hpp"
#include "schedule.hpp"

namespace tavel::cipher {
namespace {

template <class V>
struct WordConsts {
    using R = typename V::reg;
    R lo[4], hi[4];  // nibble tables of each byte position
    R keep[4];       // 0xff in byte p of every word
    R low4;
};

template <class V>
TAVEL_FORCE_INLINE void load_word_consts(const nibble_tables &n, WordConsts<V> &c) noexcept {
    for (int p = 0; p < 4; ++p) {
        c.lo[p] = V::table(n.lo[p]);
        c.hi[p] = V::table(n.hi[p]);
        c.keep[p] = V::set32(static_cast<int>(0xffu << (8 * p)));
    }
    c.low4 = V::set8(0x0f);
}

// y ^= ROTL11(S(x + key)) on every word.
template <class V>
TAVEL_FORCE_INLINE void word_round(const WordConsts<V> &c, typename V::reg key,
                                   typename V::reg x, typename V::reg &y) noexcept {
    using R = typename V::reg;
    const R t = V::add32(x, key);
    const R lo = V::and_(t, c.low4);
    const R hi = V::and_(V::template srl16<4>(t), c.low4);
    R s[4];
    for (int p = 0; p < 4; ++p)
        s[p] = V::and_(V::xor_(V::shuffle(c.lo[p], lo), V::shuffle(c.hi[p], hi)), c.keep[p]);
    const R f = V::or_(V::or_(s[0], s[1]), V::or_(s[2], s[3]));
    y = V::xor_(y, V::or_(V::template sll32<11>(f), V::template srl32<21>(f)));
}

// Work run beside the vector rounds (MaskLanes below), called with each
// round's number; none by default, and then the rounds stay looped.
struct NoSideWork {
    static constexpr bool kUnrolled = false;
    template <std::size_t Index>
    void round() noexcept {}
};

// G groups of V::kWords blocks under the key words in key (one register per
// key word, any words per element), from in to out, in lockstep; side's
// rounds in the same steps (all 32 unrolled).
template <class V, std::size_t G, const KeyOrder &Order, class Side = NoSideWork>
TAVEL_FORCE_INLINE void crypt_word_groups(const WordConsts<V> &c, const typename V::reg key[8],
                                          const uint32_t *in, uint32_t *out,
                                          Side &&side = Side{}) noexcept {
    using R = typename V::reg;
    R a[G], b[G];
    for (std::size_t j = 0; j < G; ++j) {
        const R r0 = V::load(in + 2 * V::kWords * j);
        const R r1 = V::load(in + 2 * V::kWords * j + V::kWords);
        a[j] = V::evens(r0, r1);
        b[j] = V::odds(r0, r1);
    }
    auto body = [&](auto r) TAVEL_LAMBDA_INLINE {
        using Rd = decltype(r);
        for (std::size_t j = 0; j < G; ++j) {
            if constexpr (Rd::into_b)
                word_round<V>(c, key[Rd::key], a[j], b[j]);
            else
                word_round<V>(c, key[Rd::key], b[j], a[j]);
        }
        if constexpr (std::remove_reference_t<Side>::kUnrolled) side.template round<Rd::index>();
    };
    if constexpr (std::remove_reference_t<Side>::kUnrolled)
        run_rounds<Order>(body);
    else
        loop_rounds<Order>(body);
    // The result (N1, N2) is (b, a): evens/odds undone by the interleaves.
    for (std::size_t j = 0; j < G; ++j) {
        V::store(out + 2 * V::kWords * j, V::unpacklo32(b[j], a[j]));
        V::store(out + 2 * V::kWords * j + V::kWords, V::unpackhi32(b[j], a[j]));
    }
}

// nblocks (a multiple of V::kWords) blocks under one key.
template <class V>
TAVEL_FORCE_INLINE void crypt_words(const nibble_tables &n, const uint32_t k[8],
                                    const uint32_t *in, uint32_t *out, std::size_t nblocks,
                                    bool decrypt) noexcept {
    using R = typename V::reg;
    WordConsts<V> c;
    load_word_consts<V>(n, c);
    R key[8];
    for (int i = 0; i < 8; ++i) key[i] = V::set32(static_cast<int>(k[i]));
    std::size_t i = 0;
    for (; i + 2 * V::kWords <= nblocks; i += 2 * V::kWords) {
        if (decrypt)
            crypt_word_groups<V, 2, kDecryptOrder>(c, key, in + 2 * i, out + 2 * i);
        else
            crypt_word_groups<V, 2, kEncryptOrder>(c, key, in + 2 * i, out + 2 * i);
    }
    if (i < nblocks) {
        if (decrypt)
            crypt_word_groups<V, 1, kDecryptOrder>(c, key, in + 2 * i, out + 2 * i);
        else
            crypt_word_groups<V, 1, kEncryptOrder>(c, key, in + 2 * i, out + 2 * i);
    }
    for (auto &r : key) V::store(&r, V::zero());
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(key) : "memory");
#endif
}

// A fresh key mask's four blocks in general registers, encrypted under its
// whitening key with the built-in tables in the rounds of a vector run: the
// vector run waits on its latency, the scalar lanes keep the integer units
// busy meanwhile. R holds the built-in tables with the rotation folded in.
struct MaskLanes {
    static constexpr bool kUnrolled = true;
    const uint32_t *R;
    const uint32_t *white;
    chain_lanes4 l;

    template <std::size_t Index>
    TAVEL_FORCE_INLINE void round() noexcept {
        l.round<Index % 2 == 0, true, false>(R, white[kEncryptOrder[Index]]);
    }
};

// crypt_words for one or two groups (nblocks V::kWords or 2 V::kWords),
// encrypting mask[8] in place under white[8] with the rotated built-in
// tables D.
template <class V>
TAVEL_FORCE_INLINE void crypt_words_masking(const nibble_tables &n, const uint32_t k[8],
                                            const uint32_t *in, uint32_t *out,
                                            std::size_t nblocks, bool decrypt,
                                            const uint32_t *D, const uint32_t white[8],
                                            uint32_t mask[8]) noexcept {
    using R = typename V::reg;
    WordConsts<V> c;
    load_word_consts<V>(n, c);
    R key[8];
    for (int i = 0; i < 8; ++i) key[i] = V::set32(static_cast<int>(k[i]));
    MaskLanes m{D, white, {mask[0], mask[1], mask[2], mask[3], mask[4], mask[5], mask[6], mask[7]}};
    const bool two = nblocks > V::kWords;
    if (decrypt) {
        if (two)
            crypt_word_groups<V, 2, kDecryptOrder>(c, key, in, out, m);
        else
            crypt_word_groups<V, 1, kDecryptOrder>(c, key, in, out, m);
    } else {
        if (two)
            crypt_word_groups<V, 2, kEncryptOrder>(c, key, in, out, m);
        else
            crypt_word_groups<V, 1, kEncryptOrder>(c, key, in, out, m);
    }
    m.l.store_encrypted(mask);
    for (auto &r : key) V::store(&r, V::zero());
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(key) : "memory");
#endif
}

}  // namespace
}  // namespace tavel::cipher
