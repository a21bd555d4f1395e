// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Inversion in the field of the built-in curve (p = 2^255 + 0x431) and
// modulo a 256-bit odd modulus, by batches of Bernstein-Yang division steps.
//
// Every routine gives the unique inverse, fully reduced, and 0 for 0 (as the
// Fermat power x^(m-2) does). The constant-time forms run a fixed number of
// steps that covers the proven bound for 256-bit inputs; the variable-time
// forms stop as soon as the gcd is found (public values only).
#pragma once

#include <cstdint>

#include "../field/field256.hpp"

namespace tavel::sign2001 {

// z^-1 mod p in the plain form, constant time; any 256-bit z.
Fe fe_inv(const GostPlain &m, const Fe &z) noexcept;
// The same in the Montgomery form: (zR)^-1 * R^2 = z^-1 * R; constant time.
Fe fe_inv(const ModGost &m, const Fe &z) noexcept;
// z^-1 mod p in the plain form for a public z (variable time); any 256-bit z.
Fe fe_inv_vartime(const Fe &z) noexcept;

// v = e^-1 mod q for the built-in group order q (e in [1, q-1], eight
// interface words), variable time (public values); inverse_q.cpp.
void inv_mod_q(const uint32_t *e, uint32_t *v) noexcept;

namespace detail {
// A 256-bit odd modulus for the division steps: its value in the limbs of the
// host's batches (five of 57 bits, or nine of 30 bits without 128-bit
// products; the top one signed) and its inverse modulo 2^57 or 2^30.
struct StepMod {
#if defined(TAVEL_FE64)
    int64_t l[5];
    uint64_t inv;
#else
    int32_t l[9];
    uint32_t inv;
#endif
};
// The modulus of eight interface words (word 0 most significant).
StepMod step_mod_of(const uint32_t *m_words) noexcept;
// x^-1 mod m (m odd, prime to x) for a public x below 2m (variable time); 0
// for x = 0 mod m.
Fe inv_vartime(const Fe &x, const StepMod &m) noexcept;
// The same in constant time, for x below m.
Fe inv_consttime(const Fe &x, const StepMod &m) noexcept;
}  // namespace detail

}  // namespace tavel::sign2001
