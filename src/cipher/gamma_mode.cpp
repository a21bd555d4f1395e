// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Gamma (counter) mode.
//
// The gamma stream is E(N3_j, N4_j) serialised big-endian, the counters
// stepped by C2 (mod 2^32) and C1 (mod 2^32 - 1) before each block. A call
// uses up the rest of the current gamma block, then makes the blocks it
// needs in batches: their counters are known in advance, so the encryptions
// are independent and run interleaved, XORed straight into the output. Only the blocks the call's bytes need
// are made, so the context ends exactly where a byte-by-byte pass would.
#include "../frame/frame.hpp"
#include "core.hpp"
#include "kernels.hpp"
#include "masked_key.hpp"
#include "mode_frame.hpp"
#include "sbox.hpp"
#include "stream_bytes.hpp"
#include "stream_lanes.hpp"

namespace tavel::cipher {
namespace {

constexpr uint32_t kMagic = TAVEL_MAGIC_GAMMA;
constexpr uint32_t kC1 = 0x01010104u;  // added to N4 modulo 2^32 - 1
constexpr uint32_t kC2 = 0x01010101u;  // added to N3 modulo 2^32

// One counter step. The modulo 2^32 - 1 addition adds the carry back in; a
// sum of exactly 2^32 - 1 without a wrap stays as it is.
inline void step_counters(uint32_t &n3, uint32_t &n4) noexcept {
    n3 += kC2;
    const uint32_t t = n4 + kC1;
    n4 = t + static_cast<uint32_t>(t < kC1);
}

// Whole groups of kStreamLanes gamma blocks, XORed straight into the output;
// last receives the final gamma block (N1, N2).
template <bool Rotated>
void gamma_groups(const uint32_t *T, const uint32_t k[8], uint32_t &n3, uint32_t &n4,
                  const uint8_t *src, uint8_t *dst, std::size_t groups, uint32_t last[2]) noexcept {
    constexpr std::size_t L = kStreamLanes;
    uint32_t a[L] = {}, b[L] = {};
    for (std::size_t g = 0; g < groups; ++g, src += 8 * L, dst += 8 * L) {
        for (std::size_t j = 0; j < L; ++j) {
            step_counters(n3, n4);
            a[j] = n3;
            b[j] = n4;
        }
        stream_encrypt<L, Rotated>(T, k, a, b);
        xor_gamma_lanes<L>(src, dst, a, b);
    }
    last[0] = b[L - 1];
    last[1] = a[L - 1];
    wipe(a, sizeof a);
    wipe(b, sizeof b);
}

// Whole gamma blocks from the vector kernels, a batch at a time: the
// counters of the batch, encrypted together, XORed into the output; last
// receives the final gamma block.
void gamma_batches(const uint32_t *T, const uint32_t k[8], uint32_t &n3, uint32_t &n4,
                   const uint8_t *src, uint8_t *dst, std::size_t blocks, uint32_t last[2],
                   mask_job &job) noexcept {
    uint32_t words[2 * kBatchBlocks];
    while (blocks > 0) {
        const std::size_t n = blocks < kBatchBlocks ? blocks : kBatchBlocks;
        for (std::size_t i = 0; i < n; ++i) {
            step_counters(n3, n4);
            words[2 * i] = n3;
            words[2 * i + 1] = n4;
        }
        crypt_blocks_remasking(T, k, words, words, n, false, job);
        for (std::size_t i = 0; i < 2 * n; ++i)
            store_be32(dst + 4 * i, load_be32(src + 4 * i) ^ words[i]);
        src += 8 * n;
        dst += 8 * n;
        blocks -= n;
        if (blocks == 0) {
            last[0] = words[2 * n - 2];
            last[1] = words[2 * n - 1];
        }
    }
    wipe(words, sizeof words);
}

void gamma_stream(G28147_1989_gamma_ctx *ctx, const uint8_t *src, uint8_t *dst,
                  std::size_t left, mask_job &job) noexcept {
    // The rest of the current block.
    while (left > 0 && ctx->gamma_pos < 8) {
        *dst++ = static_cast<uint8_t>(*src++ ^ ctx->gamma[ctx->gamma_pos++]);
        --left;
    }
    if (left == 0) return;

    uint32_t k[8];
    uint32_t words[2 * kStreamLanes];
    uint8_t gamma[8 * kStreamLanes];
    unmask_key(&ctx->key, k);
    const uint32_t *T = &ctx->sbox->lookup[0][0];
    uint32_t n3 = ctx->acc_n3, n4 = ctx->acc_n4;

    // Whole blocks: from the vector kernels where there are any, else in
    // groups of interleaved lanes.
    const bool vector = left / 8 >= kWordsFrom && have_vector_kernel();
    const std::size_t whole = vector ? left / 8 : left / (8 * kStreamLanes) * kStreamLanes;
    if (whole > 0) {
        uint32_t last[2];
        if (vector) {
            gamma_batches(T, k, n3, n4, src, dst, whole, last, job);
        } else if (whole >= kRotatedTablesFrom) {
            with_rotated_tables(T, [&](const uint32_t *R) {
                gamma_groups<true>(R, k, n3, n4, src, dst, whole / kStreamLanes, last);
            });
        } else {
            gamma_groups<false>(T, k, n3, n4, src, dst, whole / kStreamLanes, last);
        }
        src += 8 * whole;
        dst += 8 * whole;
        left -= 8 * whole;
        store_be_words(ctx->gamma, last, 2);
        ctx->gamma_pos = 8;
        wipe(last, sizeof last);
    }

    // The rest: at most a group of blocks, the last maybe used in part.
    const std::size_t n = (left + 7) / 8;
    if (n > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            step_counters(n3, n4);
            words[2 * i] = n3;
            words[2 * i + 1] = n4;
        }
        encrypt_blocks(T, k, words, words, n);
        store_be_words(gamma, words, 2 * n);
        xor_bytes(dst, src, gamma, left);
        std::memcpy(ctx->gamma, gamma + 8 * (n - 1), 8);
        ctx->gamma_pos = static_cast<int32_t>(left - 8 * (n - 1));
    }
    ctx->acc_n3 = n3;
    ctx->acc_n4 = n4;
    wipe(k, sizeof k);
    wipe(words, sizeof words);
    wipe(gamma, sizeof gamma);
}

}  // namespace
}  // namespace tavel::cipher

using namespace tavel;

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_init(G28147_1989_gamma_ctx *ctx,
                                                      G28147_1989_sbox *sbox, Random_ctx *rng,
                                                      const void *key, const void *iv) {
    if (int st = cipher::mode_init_begin(ctx, sbox, rng, key, cipher::kMagic)) return st;
    cipher::masked_key_load(rng, &ctx->key, key);
    uint32_t s[2] = {0, 0};
    if (iv != nullptr) load_be_words(s, iv, 2);
    cipher::encrypt_masked(&sbox->lookup[0][0], &ctx->key, s, s);
    ctx->acc_n3 = s[0];
    ctx->acc_n4 = s[1];
    wipe(s, sizeof s);
    ctx->gamma_pos = 8;
    cipher::masked_key_remask(rng, &ctx->key);
    ctx->initialised = 1;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_clear(G28147_1989_gamma_ctx *ctx) {
    return clear_ctx(ctx, cipher::kMagic);
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_crypt(G28147_1989_gamma_ctx *ctx,
                                                       const void *in, void *out,
                                                       int32_t nbytes) {
    if (int st = cipher::mode_data_check(ctx, in, out, cipher::kMagic)) return st;
    if (!cipher::position_ok(ctx->gamma_pos, 8)) return TAVEL_BAD_PARAMETER;
    // The re-mask's draws come first: the data does not use the generator,
    // so they are the same draws.
    cipher::mask_job job;
    cipher::masked_key_begin(ctx->rng, job);
    if (nbytes > 0)
        cipher::gamma_stream(ctx, static_cast<const uint8_t *>(in), static_cast<uint8_t *>(out),
                             static_cast<std::size_t>(nbytes), job);
    cipher::masked_key_finish(&ctx->key, job);
    return TAVEL_OK;
}

}  // extern "C"
