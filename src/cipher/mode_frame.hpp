// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The tests and set-up that the four cipher mode contexts share.
#pragma once

#include "../frame/frame.hpp"
#include "sbox.hpp"

namespace tavel::cipher {

// First steps of a mode's init: a null sbox is refused before anything else
// (its expansion would crash), then the record is expanded, the required
// pointers and the state are tested, and the caller's pointers are kept.
template <class Ctx>
inline int mode_init_begin(Ctx *ctx, G28147_1989_sbox *sbox, Random_ctx *rng, const void *key,
                           uint32_t magic) noexcept {
    if (sbox == nullptr) return TAVEL_NULL_ARG;
    expand_sbox(sbox->rows, sbox->lookup);
    if (ctx == nullptr || key == nullptr || rng == nullptr) return TAVEL_NULL_ARG;
    if (int st = init_state_check(ctx, ctx->initialised, magic)) return st;
    ctx->rng = rng;
    ctx->sbox = sbox;
    return TAVEL_OK;
}

// The tests of a data operation of the block, gamma and feedback modes:
// pointers (15), magic (14), then the flag, which must be exactly 1 (2).
template <class Ctx>
inline int mode_data_check(const Ctx *ctx, const void *in, const void *out,
                           uint32_t magic) noexcept {
    if (ctx == nullptr || in == nullptr || out == nullptr) return TAVEL_NULL_ARG;
    if (ctx->magic != magic) return TAVEL_BAD_MAGIC;
    if (ctx->initialised != 1) return TAVEL_NOT_INIT;
    return TAVEL_OK;
}

// A position field of a record (`gamma_pos`, `fill`) is one that init and
// the data calls can leave: 0..limit. Anything else is a corrupted record,
// refused before it indexes a buffer.
inline bool position_ok(int32_t pos, int32_t limit) noexcept { return pos >= 0 && pos <= limit; }

}  // namespace tavel::cipher
