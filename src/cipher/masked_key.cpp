// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include "masked_key.hpp"

#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "core.hpp"
#include "sbox.hpp"

namespace tavel::cipher {
namespace {

// Draws a mask and a whitening key, and encrypts the mask's four blocks
// under the whitening key with the built-in tables (constant: nothing to expand).
void draw_mask(Random_ctx *rng, uint32_t mask[8]) noexcept {
    uint32_t white[8];
    random::fill_words(rng, mask, 8);
    random::fill_words(rng, white, 8);
    encrypt_blocks(default_lookup(), white, mask, mask, 4);
    wipe(white, sizeof white);
}

}  // namespace

void masked_key_mask(Random_ctx *rng, masked_key *mk) noexcept {
    draw_mask(rng, mk->mask);
    for (int i = 0; i < 8; ++i) mk->masked[i] -= mk->mask[i];
}

void masked_key_remask(Random_ctx *rng, masked_key *mk) noexcept {
    uint32_t fresh[8];
    draw_mask(rng, fresh);
    for (int i = 0; i < 8; ++i) {
        mk->masked[i] = mk->masked[i] + mk->mask[i] - fresh[i];
        mk->mask[i] = fresh[i];
    }
    wipe(fresh, sizeof fresh);
}

void masked_key_load(Random_ctx *rng, masked_key *mk, const void *key) noexcept {
    load_be_words(mk->masked, key, 8);
    masked_key_mask(rng, mk);
}

}  // namespace tavel::cipher
