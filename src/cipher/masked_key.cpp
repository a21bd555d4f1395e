// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include "masked_key.hpp"

#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "core.hpp"
#include "kernels.hpp"
#include "sbox.hpp"
#include "stream_lanes.hpp"

namespace tavel::cipher {
namespace {

// Draws a mask and a whitening key.
void draw(Random_ctx *rng, uint32_t mask[8], uint32_t white[8]) noexcept {
    random::fill_words(rng, mask, 8);
    random::fill_words(rng, white, 8);
}

// Encrypts the mask's four blocks under the whitening key with the built-in
// tables (constant: nothing to expand, and their rotated form is built in),
// in four interleaved lanes.
void whiten(uint32_t mask[8], const uint32_t white[8]) noexcept {
    // The round without bextr: four lanes of it fit the registers.
    chain_encrypt4<true, false>(default_rotated_lookup(), white, mask);
}

void install(masked_key *mk, const uint32_t fresh[8]) noexcept {
    for (int i = 0; i < 8; ++i) {
        mk->masked[i] = mk->masked[i] + mk->mask[i] - fresh[i];
        mk->mask[i] = fresh[i];
    }
}

}  // namespace

void masked_key_mask(Random_ctx *rng, masked_key *mk) noexcept {
    uint32_t white[8];
    draw(rng, mk->mask, white);
    whiten(mk->mask, white);
    wipe(white, sizeof white);
    for (int i = 0; i < 8; ++i) mk->masked[i] -= mk->mask[i];
}

void masked_key_begin(Random_ctx *rng, mask_job &job) noexcept {
    draw(rng, job.mask, job.white);
    job.whitened = false;
}

void whitening_side::next_pair() noexcept {
    uint32_t *done = job.mask + (round == 32 ? 0 : 4);
    done[0] = b0, done[1] = a0, done[2] = b1, done[3] = a1;
    if (round == 32) {
        a0 = job.mask[4], b0 = job.mask[5], a1 = job.mask[6], b1 = job.mask[7];
    } else {
        job.whitened = true;
    }
}

void masked_key_finish(masked_key *mk, mask_job &job) noexcept {
    if (!job.whitened) whiten(job.mask, job.white);
    install(mk, job.mask);
    wipe(&job, sizeof job);
}

void crypt_blocks_remasking(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                            uint32_t *out, std::size_t nblocks, bool decrypt,
                            mask_job &job) noexcept {
    if (!job.whitened && masking_kernel_for(nblocks)) {
        crypt_blocks_masking(T, k, in, out, nblocks, decrypt, default_rotated_lookup(), job.white,
                             job.mask);
        job.whitened = true;
    } else if (decrypt) {
        decrypt_blocks(T, k, in, out, nblocks);
    } else {
        encrypt_blocks(T, k, in, out, nblocks);
    }
}

void masked_key_remask(Random_ctx *rng, masked_key *mk) noexcept {
    mask_job job;
    masked_key_begin(rng, job);
    masked_key_finish(mk, job);
}

void masked_key_draw_unused(Random_ctx *rng) noexcept {
    uint32_t unused[16];
    random::fill_words(rng, unused, 16);
    wipe(unused, sizeof unused);
}

void masked_key_load(Random_ctx *rng, masked_key *mk, const void *key) noexcept {
    load_be_words(mk->masked, key, 8);
    masked_key_mask(rng, mk);
}

}  // namespace tavel::cipher
