// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Keys held as key minus mask beside the mask, re-masked after every use.
#pragma once

#include <cstddef>
#include <cstdint>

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
void masked_key_finish(masked_key *mk, mask_job &job) noexcept;

// Encrypts or decrypts nblocks independent blocks of two host words (in and
// out may be the same array) under k with the tables T; a run short enough
// to carry the job's whitening encryptions does them too.
void crypt_blocks_remasking(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                            uint32_t *out, std::size_t nblocks, bool decrypt,
                            mask_job &job) noexcept;

// Copies a 32-byte interface key (eight big-endian words) into mk->masked
// as host words and masks it.
void masked_key_load(Random_ctx *rng, masked_key *mk, const void *key) noexcept;

}  // namespace tavel::cipher
