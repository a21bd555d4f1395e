// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The shuffle kernel of the block cipher, for any vector width V.
//
// Included only by the kernel files, after they have switched on their
// instruction set, so everything here has internal linkage: no inline
// function compiled for a wider instruction set can stand in for a portable
// one at link time.
//
// A register holds one word of V::kBlocks blocks, one per 32-bit lane: a
// holds the N1 words, b the N2 words. The round function, per lane:
//   y = XOR over byte positions p of lo_p[byte p & 15] ^ hi_p[byte p >> 4],
// each lookup one shuffle whose index has its top bit set (giving zero)
// outside byte p; then the rotation by 11.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels.hpp"
#include "schedule.hpp"

namespace tavel::cipher {
namespace {

template <class V>
struct KernelConsts {
    typename V::reg lo[4], hi[4];  // the nibble tables, repeated in every 128-bit lane
    typename V::reg outside[4];    // 0x80 in every byte but byte p of each lane
    typename V::reg low4;          // 0x0f in every byte
};

template <class V>
TAVEL_FORCE_INLINE void load_consts(const nibble_tables &n, KernelConsts<V> &c) noexcept {
    for (int p = 0; p < 4; ++p) {
        c.lo[p] = V::table(n.lo[p]);
        c.hi[p] = V::table(n.hi[p]);
        c.outside[p] = V::set1(static_cast<int>(0x80808080u & ~(0xffu << (8 * p))));
    }
    c.low4 = V::set1(0x0f0f0f0f);
}

template <class V>
TAVEL_FORCE_INLINE typename V::reg round_function(const KernelConsts<V> &c,
                                                  typename V::reg x) noexcept {
    using R = typename V::reg;
    const R lo = V::and_(x, c.low4);
    const R hi = V::and_(V::template srl<4>(x), c.low4);
    const R y0 = V::xor_(V::shuffle(c.lo[0], V::or_(lo, c.outside[0])),
                         V::shuffle(c.hi[0], V::or_(hi, c.outside[0])));
    const R y1 = V::xor_(V::shuffle(c.lo[1], V::or_(lo, c.outside[1])),
                         V::shuffle(c.hi[1], V::or_(hi, c.outside[1])));
    const R y2 = V::xor_(V::shuffle(c.lo[2], V::or_(lo, c.outside[2])),
                         V::shuffle(c.hi[2], V::or_(hi, c.outside[2])));
    const R y3 = V::xor_(V::shuffle(c.lo[3], V::or_(lo, c.outside[3])),
                         V::shuffle(c.hi[3], V::or_(hi, c.outside[3])));
    const R y = V::xor_(V::xor_(y0, y1), V::xor_(y2, y3));
    return V::or_(V::template sll<11>(y), V::template srl<21>(y));
}

// One round of the schedule in all N registers.
template <class V, std::size_t N>
struct VectorRounds {
    const KernelConsts<V> &c;
    const uint32_t *k;
    typename V::reg *a, *b;
    template <class Rd>
    TAVEL_FORCE_INLINE void operator()(Rd) const noexcept {
        const typename V::reg key = V::set1(static_cast<int>(k[Rd::key]));
        for (std::size_t j = 0; j < N; ++j) {
            if constexpr (Rd::into_b)
                b[j] = V::xor_(b[j], round_function<V>(c, V::add(a[j], key)));
            else
                a[j] = V::xor_(a[j], round_function<V>(c, V::add(b[j], key)));
        }
    }
};

// N registers of blocks from in to out: N * V::kBlocks blocks.
template <class V, std::size_t N, bool Decrypt>
TAVEL_FORCE_INLINE void crypt_group(const KernelConsts<V> &c, const uint32_t *k,
                                    const uint32_t *in, uint32_t *out) noexcept {
    typename V::reg a[N], b[N];
    for (std::size_t j = 0; j < N; ++j) V::load_blocks(in + 2 * V::kBlocks * j, a[j], b[j]);
    if constexpr (Decrypt)
        run_rounds<kDecryptOrder>(VectorRounds<V, N>{c, k, a, b});
    else
        run_rounds<kEncryptOrder>(VectorRounds<V, N>{c, k, a, b});
    // The result (N1, N2) is (b, a).
    for (std::size_t j = 0; j < N; ++j) V::store_blocks(out + 2 * V::kBlocks * j, b[j], a[j]);
}

// Groups of Wide registers in flight while they last, then single ones.
template <class V, std::size_t Wide, bool Decrypt>
TAVEL_FORCE_INLINE void crypt_run(const KernelConsts<V> &c, const uint32_t *k,
                                  const uint32_t *in, uint32_t *out,
                                  std::size_t nblocks) noexcept {
    constexpr std::size_t W = V::kBlocks;
    std::size_t i = 0;
    for (; i + Wide * W <= nblocks; i += Wide * W)
        crypt_group<V, Wide, Decrypt>(c, k, in + 2 * i, out + 2 * i);
    if constexpr (Wide >= 4) {
        if (i + 2 * W <= nblocks) {
            crypt_group<V, 2, Decrypt>(c, k, in + 2 * i, out + 2 * i);
            i += 2 * W;
        }
    }
    for (; i < nblocks; i += W) crypt_group<V, 1, Decrypt>(c, k, in + 2 * i, out + 2 * i);
}

}  // namespace
}  // namespace tavel::cipher
