// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// MAC mode (imitovstavka).
//
// Data goes through `block`; a full block is run through the 16-round cycle
// only when a further byte arrives, so the last block of the data always
// waits in `block` for final. Whole blocks that are followed by more data in
// the same call run straight from the caller's buffer; `block` then ends as a
// byte-by-byte pass leaves it (the last processed block, its words converted
// in place, under the newly arrived bytes).
#include "../frame/frame.hpp"
#include "core.hpp"
#include "masked_key.hpp"
#include "mode_frame.hpp"
#include "sbox.hpp"
#include "stream_bytes.hpp"
#include "stream_lanes.hpp"

namespace tavel::cipher {
namespace {

constexpr uint32_t kMagic = TAVEL_MAGIC_MAC;

// The cycle over `blocks` whole blocks of src, chained through state; d
// ends as the last block's words. Short runs carry the re-mask's whitening
// (side); long ones, on rotated tables, leave it to the end of the call.
template <bool Rotated, bool Bextr>
void mac_chain_form(const uint32_t *T, const uint32_t k[8], const uint8_t *src,
                    std::size_t blocks, uint32_t state[2], uint32_t d[2],
                    whitening_side &side) noexcept {
    uint32_t a = state[0], b = state[1];
    for (; blocks > 0; --blocks, src += 8) {
        d[0] = load_be32(src);
        d[1] = load_be32(src + 4);
        a ^= d[0];
        b ^= d[1];
        if constexpr (Rotated)
            stream_mac<Rotated, Bextr>(T, k, a, b);
        else
            chain_rounds_beside<kEncryptOrder, kMacRounds, false, Bextr>(T, k, a, b, side);
    }
    state[0] = a;
    state[1] = b;
}

template <bool Rotated>
void mac_chain(const uint32_t *T, const uint32_t k[8], const uint8_t *src, std::size_t blocks,
               uint32_t state[2], uint32_t d[2], whitening_side &side) noexcept {
    with_chain_form([&](auto bextr) {
        mac_chain_form<Rotated, decltype(bextr)::value>(T, k, src, blocks, state, d, side);
    });
}

void mac_absorb(G28147_1989_mac_ctx *ctx, const uint8_t *src, std::size_t left,
                whitening_side &side) noexcept {
    while (left > 0 && ctx->fill < 8) {
        ctx->block[ctx->fill++] = *src++;
        --left;
    }
    if (left == 0) return;

    // `block` is full and a byte follows: process it, then every whole block
    // of the data that is not the last.
    uint32_t k[8];
    uint32_t d[2];
    uint32_t state[2] = {ctx->state[0], ctx->state[1]};
    unmask_key(&ctx->key, k);
    const uint32_t *T = &ctx->sbox->lookup[0][0];
    load_be_words(d, ctx->block, 2);
    mac_step(T, k, state, d);
    const std::size_t blocks = (left - 1) / 8;  // whole blocks followed by more data
    if (blocks >= kRotatedTablesFrom) {
        with_rotated_tables(T, [&](const uint32_t *R) {
            mac_chain<true>(R, k, src, blocks, state, d, side);
        });
    } else if (blocks > 0) {
        mac_chain<false>(T, k, src, blocks, state, d, side);
    }
    src += 8 * blocks;
    left -= 8 * blocks;
    store_converted(ctx->block, d);
    std::memcpy(ctx->block, src, left);
    ctx->fill = static_cast<int32_t>(left);
    ctx->state[0] = state[0];
    ctx->state[1] = state[1];
    wipe(k, sizeof k);
    wipe(d, sizeof d);
    wipe(state, sizeof state);
}

}  // namespace
}  // namespace tavel::cipher

using namespace tavel;

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_init(G28147_1989_mac_ctx *ctx,
                                                    G28147_1989_sbox *sbox, Random_ctx *rng,
                                                    const void *key, const void *iv) {
    if (int st = cipher::mode_init_begin(ctx, sbox, rng, key, cipher::kMagic)) return st;
    if (iv != nullptr) {
        load_be_words(ctx->state, iv, 2);
    } else {
        ctx->state[0] = 0;
        ctx->state[1] = 0;
    }
    ctx->fill = 0;
    cipher::masked_key_load(rng, &ctx->key, key);
    ctx->initialised = 1;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_clear(G28147_1989_mac_ctx *ctx) {
    return clear_ctx(ctx, cipher::kMagic);
}

// The MAC operations test only the flag, not the magic.
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_update(G28147_1989_mac_ctx *ctx,
                                                      const void *data, int32_t nbytes) {
    if (ctx == nullptr || data == nullptr) return TAVEL_NULL_ARG;
    if (ctx->initialised != 1) return TAVEL_NOT_INIT;
    if (!cipher::position_ok(ctx->fill, 8)) return TAVEL_BAD_PARAMETER;
    // The re-mask's draws come first: the data does not use the generator,
    // so they are the same draws; its whitening runs in the chain's rounds.
    cipher::mask_job job;
    cipher::masked_key_begin(ctx->rng, job);
    cipher::whitening_side side(job);
    if (nbytes > 0)
        cipher::mac_absorb(ctx, static_cast<const uint8_t *>(data),
                           static_cast<std::size_t>(nbytes), side);
    side.finish();
    cipher::masked_key_finish(&ctx->key, job);
    // What the chain spilled below this frame (key words among them, with
    // some compilers).
    wipe_stack<6144>();
    return TAVEL_OK;
}

// Works on a copy of the state: `state` and `fill` keep their values, while
// `block` is left padded and converted in place.
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_final(G28147_1989_mac_ctx *ctx, void *mac) {
    if (ctx == nullptr || mac == nullptr) return TAVEL_NULL_ARG;
    if (ctx->initialised != 1) return TAVEL_NOT_INIT;
    if (!cipher::position_ok(ctx->fill, 8)) return TAVEL_BAD_PARAMETER;
    // The re-mask's draws first (the data does not use the generator): the
    // cycle below then overlaps the start of the whitening.
    cipher::mask_job job;
    cipher::masked_key_begin(ctx->rng, job);
    uint32_t m[2] = {ctx->state[0], ctx->state[1]};
    if (ctx->fill != 0) {
        uint32_t d[2];
        for (int32_t i = ctx->fill; i < 8; ++i) ctx->block[i] = 0;
        load_be_words(d, ctx->block, 2);
        cipher::store_converted(ctx->block, d);
        cipher::mac_step_masked(&ctx->sbox->lookup[0][0], &ctx->key, m, d);
        wipe(d, sizeof d);
    }
    store_be_words(mac, m, 2);
    wipe(m, sizeof m);
    cipher::masked_key_finish(&ctx->key, job);
    // What the chain spilled below this frame (key words among them, with
    // some compilers).
    wipe_stack<6144>();
    return TAVEL_OK;
}

}  // extern "C"
