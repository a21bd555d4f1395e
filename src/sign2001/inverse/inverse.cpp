// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Field inversion by batches of division steps (divsteps.hpp) on 64-bit
// words with 128-bit products: batches of 57 steps in three runs of 19,
// numbers in five limbs of 57 bits. Hosts without 128-bit products use the
// 32-bit form of inverse32.cpp.
#include "inverse.hpp"

#include "divsteps.hpp"

namespace tavel::sign2001 {

#if defined(TAVEL_FE64)

namespace {

using i64 = int64_t;
using u64 = uint64_t;

struct Shape64 {
    using W = u64;
    using S = i64;
    __extension__ typedef __int128 D;
    static constexpr int kBatch = 57;
    static constexpr int kN = 5;
    static constexpr int kRun = 19;
    static constexpr int kRuns[] = {19, 19, 19};
    // thirteen batches of 57 steps (741); apply_de takes d from 0 by at
    // most m/2 a batch, so it ends within (-8m, 8m)
    static constexpr int kCtBatches = 13;
    static constexpr S kFinish = 8;
};
using SL = divsteps::SL<Shape64>;
constexpr u64 kMask = divsteps::kMask<Shape64>;

// p = 2^255 + 0x431 = 0x431 + 2^27 * 2^228.
struct PMod {
    static constexpr i64 l(int i) noexcept { return i == 0 ? 0x431 : i == 4 ? i64{1} << 27 : 0; }
    static constexpr u64 inv() noexcept {
        u64 y = 0x431;  // Newton: y = p^-1 mod 2^64
        for (int i = 0; i < 6; ++i) y *= 2 - 0x431 * y;
        return y & kMask;
    }
};

// Run-time modulus.
struct RtMod {
    const detail::StepMod &m;
    i64 l(int i) const noexcept { return m.l[i]; }
    u64 inv() const noexcept { return m.inv; }
};

}  // namespace

Fe fe_inv(const GostPlain &, const Fe &z) noexcept { return divsteps::inv_ct<Shape64>(PMod{}, z); }

Fe fe_inv(const ModGost &, const Fe &z) noexcept {
    // (zR)^-1 = z^-1 R^-1, times R^2 = 0x862^2 (mod p) in the plain product
    Fe r = divsteps::inv_ct<Shape64>(PMod{}, z);
    plain_mul(r, r, fe_small(0x464584));
    return r;
}

Fe fe_inv_vartime(const Fe &z) noexcept { return divsteps::inv_vt<Shape64>(PMod{}, z); }

namespace detail {

StepMod step_mod_of(const uint32_t *m_words) noexcept {
    const SL s = divsteps::sl_of<Shape64>(fe_load(m_words));
    StepMod m;
    for (int i = 0; i < 5; ++i) m.l[i] = s.l[i];
    u64 y = static_cast<u64>(s.l[0]);  // Newton: y = m^-1 mod 2^64 (m odd)
    const u64 m0 = y;
    for (int i = 0; i < 6; ++i) y *= 2 - m0 * y;
    m.inv = y & kMask;
    return m;
}

Fe inv_vartime(const Fe &x, const StepMod &m) noexcept { return divsteps::inv_vt<Shape64>(RtMod{m}, x); }

Fe inv_consttime(const Fe &x, const StepMod &m) noexcept { return divsteps::inv_ct<Shape64>(RtMod{m}, x); }

}  // namespace detail

#endif  // TAVEL_FE64

}  // namespace tavel::sign2001
