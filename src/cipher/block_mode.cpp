// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Simple replacement (electronic code book) mode.
#include "../frame/frame.hpp"
#include "core.hpp"
#include "kernels.hpp"
#include "masked_key.hpp"
#include "mode_frame.hpp"
#include "sbox.hpp"

namespace tavel::cipher {
namespace {

constexpr uint32_t kMagic = TAVEL_MAGIC_BLOCK;

// Blocks are read from in into a local buffer and converted there, so in is
// never written and in == out works.
template <bool Decrypt>
int block_crypt(G28147_1989_block_ctx *ctx, const void *in, void *out, int32_t nblocks) {
    if (int st = mode_data_check(ctx, in, out, kMagic)) return st;

    // The re-mask's draws come first here: the data does not use the
    // generator, so they are the same draws.
    mask_job job;
    masked_key_begin(ctx->rng, job);
    if (nblocks > 0) {
        constexpr std::size_t kChunk = kBatchBlocks;  // blocks per local buffer
        uint32_t k[8];
        uint32_t buf[2 * kChunk];
        unmask_key(&ctx->key, k);
        const uint32_t *T = &ctx->sbox->lookup[0][0];
        const auto *src = static_cast<const uint8_t *>(in);
        auto *dst = static_cast<uint8_t *>(out);
        auto left = static_cast<std::size_t>(nblocks);
        while (left > 0) {
            const std::size_t n = left < kChunk ? left : kChunk;
            load_be_words(buf, src, 2 * n);
            crypt_blocks_remasking(T, k, buf, buf, n, Decrypt, job);
            store_be_words(dst, buf, 2 * n);
            src += 8 * n;
            dst += 8 * n;
            left -= n;
        }
        wipe(k, sizeof k);
        const auto all = static_cast<std::size_t>(nblocks);
        wipe(buf, 8 * (all < kChunk ? all : kChunk));  // what of it was used
    }
    masked_key_finish(&ctx->key, job);
    return TAVEL_OK;
}

}  // namespace
}  // namespace tavel::cipher

using namespace tavel;

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_init(G28147_1989_block_ctx *ctx,
                                                      G28147_1989_sbox *sbox, Random_ctx *rng,
                                                      const void *key) {
    if (int st = cipher::mode_init_begin(ctx, sbox, rng, key, cipher::kMagic)) return st;
    cipher::masked_key_load(rng, &ctx->key, key);
    ctx->initialised = 1;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_clear(G28147_1989_block_ctx *ctx) {
    return clear_ctx(ctx, cipher::kMagic);
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_encrypt(G28147_1989_block_ctx *ctx,
                                                         const void *in, void *out,
                                                         int32_t nblocks) {
    return cipher::block_crypt<false>(ctx, in, out, nblocks);
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_decrypt(G28147_1989_block_ctx *ctx,
                                                         const void *in, void *out,
                                                         int32_t nblocks) {
    return cipher::block_crypt<true>(ctx, in, out, nblocks);
}

}  // extern "C"
