// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Keys held as key minus mask beside the mask, re-masked after every use.
#pragma once

#include "tavel.h"

namespace tavel::cipher {

// mk->masked holds the plain key on entry; on return masked + mask = key
// under a fresh mask. Draws 64 bytes: the mask, then a whitening key.
void masked_key_mask(Random_ctx *rng, masked_key *mk) noexcept;

// Replaces the mask of mk by a fresh one, keeping the key. Draws 64 bytes.
void masked_key_remask(Random_ctx *rng, masked_key *mk) noexcept;

// Copies a 32-byte interface key (eight big-endian words) into mk->masked
// as host words and masks it.
void masked_key_load(Random_ctx *rng, masked_key *mk, const void *key) noexcept;

}  // namespace tavel::cipher
