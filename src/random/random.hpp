// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The caller-owned multiply-with-carry generator and secret key generation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavel.h"

namespace tavel::random {

// One step of all eight lanes.
void step(Random_ctx *ctx) noexcept;
// The output word after a step: the XOR fold of the lanes.
uint32_t output(const Random_ctx *ctx) noexcept;
// Seeds an unseeded context (time-stamp counter, clock, OS source).
void seed(Random_ctx *ctx) noexcept;

// Seeds the context first if needed.
inline void ensure_seeded(Random_ctx *ctx) noexcept {
    if (ctx->seeded == 0) {
        seed(ctx);
        ctx->seeded = 1;
    }
}

// Tavel_FillByRandom_: nbytes bytes, each word least significant byte first.
void fill_bytes(Random_ctx *ctx, void *out, int32_t nbytes) noexcept;
// The same draw as fill_bytes(ctx, w, 4 * nwords), delivered as host words.
void fill_words(Random_ctx *ctx, uint32_t *w, std::size_t nwords) noexcept;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// fill_words on SSE2 (generator_sse2.cpp, x86-64), from the lanes gen of a
// seeded context into out, nwords little-endian words (any alignment).
void fill_words_sse2(uint32_t gen[8], void *out, std::size_t nwords) noexcept;
#endif

// Tavel_Gen_SecretKey_: nblocks 256-bit whitened values, big-endian words.
void gen_secret_key(Random_ctx *ctx, void *out, int32_t nblocks) noexcept;

}  // namespace tavel::random
