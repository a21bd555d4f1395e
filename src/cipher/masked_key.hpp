// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Keys held as key minus mask beside the mask, re-masked after every use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chain_round.hpp"
#include "sbox.hpp"
#include "schedule.hpp"
#include "tavel.h"

namespace tavel::cipher {

// mk->masked holds the plain key on entry; on return masked + mask = key
// under a fresh mask. Draws 64 bytes: the mask, then a whitening key.
void masked_key_mask(Random_ctx *rng, masked_key *mk) noexcept;

// Replaces the mask of mk by a fresh one, keeping the key. Draws 64 bytes.
void masked_key_remask(Random_ctx *rng, masked_key *mk) noexcept;

// masked_key_remask in two parts, for a data call that can encrypt the fresh
// mask in the rounds of its own run: masked_key_begin makes the same draws
// (the mask, then the whitening key); the call may then encrypt the mask's
// four blocks under the whitening key with the built-in tables and set
// whitened; masked_key_finish does that if it has not been done, puts the
// mask in place and wipes the job.
struct mask_job {
    uint32_t mask[8];
    uint32_t white[8];
    bool whitened;
};
void masked_key_begin(Random_ctx *rng, mask_job &job) noexcept;

// The job's whitening carried by a chain of rounds (chain_rounds_beside): two
// of its lanes at a time, two rounds per step, in the rounds of the chain,
// whose latency leaves the integer units room for them. finish() does what
// the chain left; the job is then whitened.
struct whitening_side {
    mask_job &job;
    uint32_t a0, b0, a1, b1;  // the pair of blocks in work
    unsigned round = 0;       // of the 64 (32 per pair)

    explicit whitening_side(mask_job &j) noexcept
        : job(j), a0(j.mask[0]), b0(j.mask[1]), a1(j.mask[2]), b1(j.mask[3]) {}
    // Carried on x86-64; the 32-bit builds have no registers to spare beside
    // a chain, and whiten at finish().
#if defined(__x86_64__)
    static constexpr bool kCarried = true;
#else
    static constexpr bool kCarried = false;
#endif
    TAVEL_FORCE_INLINE void step2() noexcept {
        if constexpr (kCarried)
            if (round < 64) advance();
    }
    TAVEL_FORCE_INLINE void advance() noexcept {
        const unsigned r = round % 32;
        const uint32_t k0 = job.white[kEncryptOrder[r]], k1 = job.white[kEncryptOrder[r + 1]];
        const uint32_t *R = default_rotated_lookup();
        chain_round<true, false>(R, b0, a0, k0);
        chain_round<true, false>(R, b1, a1, k0);
        chain_round<true, false>(R, a0, b0, k1);
        chain_round<true, false>(R, a1, b1, k1);
        round += 2;
        if (round % 32 == 0) next_pair();
    }
    void next_pair() noexcept;
    // What the chain left of a whitening it began (one it did not begin is
    // left to masked_key_finish, in four lanes at once).
    void finish() noexcept {
        if (round != 0)
            while (round < 64) advance();
    }
};
void masked_key_finish(masked_key *mk, mask_job &job) noexcept;

// Encrypts or decrypts nblocks independent blocks of two host words (in and
// out may be the same array) under k with the tables T; a run short enough
// to carry the job's whitening encryptions does them too.
void crypt_blocks_remasking(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                            uint32_t *out, std::size_t nblocks, bool decrypt,
                            mask_job &job) noexcept;

// The draws of masked_key_mask (64 bytes) without their use: for an init
// that re-masks the key before it returns, where the first mask is replaced
// without a trace (the sums and the new mask do not depend on it).
void masked_key_draw_unused(Random_ctx *rng) noexcept;

// Copies a 32-byte interface key (eight big-endian words) into mk->masked
// as host words and masks it.
void masked_key_load(Random_ctx *rng, masked_key *mk, const void *key) noexcept;

}  // namespace tavel::cipher
