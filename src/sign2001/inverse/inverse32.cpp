// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Field inversion by batches of division steps (divsteps.hpp) on hosts
// without 128-bit products (i386, 32-bit Windows): batches of 30 steps in
// runs of 9, 9, 9 and 3, numbers in nine limbs of 30 bits, so that the
// matrix entries fit 32 bits and every product of a batch update is one
// 32 x 32 -> 64-bit multiplication.
#include "inverse.hpp"

#include "divsteps.hpp"

namespace tavel::sign2001 {

#if !defined(TAVEL_FE64)

namespace {

using i32 = int32_t;
using u32 = uint32_t;

struct Shape32 {
    using W = u32;
    using S = i32;
    using D = int64_t;
    static constexpr int kBatch = 30;
    static constexpr int kN = 9;
    // With runs of 9 the word g +- f formed before a halving stays below
    // 2^31 in magnitude: its entries are q -+ u and r -+ v, so with
    // k = |q| + |u| >= 1 (the first column of an invertible matrix) it is at
    // most 2^10 + 2^10 k + 2^21 (2^10 - k) < 2^31. After three runs 5 exact
    // low bits are left for the last run of 3.
    static constexpr int kRun = 9;
    static constexpr int kRuns[] = {9, 9, 9, 3};
    // twenty-five batches of 30 steps (750); apply_de takes d from 0 by at
    // most p/2 a batch, so it ends within (-13p, 13p)
    static constexpr int kCtBatches = 25;
    static constexpr S kFinish = 16;
};

// p = 2^255 + 0x431 = 0x431 + 2^15 * 2^240: two non-zero limbs.
struct PMod {
    static constexpr i32 l(int i) noexcept { return i == 0 ? 0x431 : i == 8 ? i32{1} << 15 : 0; }
    static constexpr u32 inv() noexcept {
        u32 y = 0x431;  // Newton: y = p^-1 mod 2^32
        for (int i = 0; i < 5; ++i) y *= 2 - 0x431u * y;
        return y;
    }
};
static_assert(PMod::inv() * 0x431u == 1u, "p^-1 mod 2^32");

// Run-time modulus.
struct RtMod {
    const detail::StepMod &m;
    i32 l(int i) const noexcept { return m.l[i]; }
    u32 inv() const noexcept { return m.inv; }
};

}  // namespace

Fe fe_inv(const GostPlain &, const Fe &z) noexcept { return divsteps::inv_ct<Shape32>(PMod{}, z); }

Fe fe_inv(const ModGost &, const Fe &z) noexcept {
    // (zR)^-1 = z^-1 R^-1, times R^2 = 0x862^2 (mod p) in the plain product
    Fe r = divsteps::inv_ct<Shape32>(PMod{}, z);
    plain_mul(r, r, fe_small(0x464584));
    return r;
}

Fe fe_inv_vartime(const Fe &z) noexcept { return divsteps::inv_vt<Shape32>(PMod{}, z); }

namespace detail {

StepMod step_mod_of(const uint32_t *m_words) noexcept {
    const divsteps::SL<Shape32> s = divsteps::sl_of<Shape32>(fe_load(m_words));
    StepMod m;
    for (int i = 0; i < Shape32::kN; ++i) m.l[i] = s.l[i];
    u32 y = static_cast<u32>(s.l[0]);  // Newton: y = m^-1 mod 2^32 (m odd)
    const u32 m0 = y;
    for (int i = 0; i < 5; ++i) y *= 2 - m0 * y;
    m.inv = y;
    return m;
}

Fe inv_vartime(const Fe &x, const StepMod &m) noexcept { return divsteps::inv_vt<Shape32>(RtMod{m}, x); }

Fe inv_consttime(const Fe &x, const StepMod &m) noexcept { return divsteps::inv_ct<Shape32>(RtMod{m}, x); }

}  // namespace detail

#endif  // !TAVEL_FE64

}  // namespace tavel::sign2001
