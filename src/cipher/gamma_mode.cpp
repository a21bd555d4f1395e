// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Gamma (counter) mode.
//
// The gamma stream is E(N3_j, N4_j) serialised big-endian, the counters
// stepped by C2 (mod 2^32) and C1 (mod 2^32 - 1) before each block. A call
// uses up the rest of the current gamma block, then makes the blocks it
// needs: their counters are known in advance, so the encryptions are
// independent and run interleaved, XORed straight into the output (the
// byte-sliced kernels make the counters themselves and take the whole run at
// once). Only the blocks the call's bytes need are made, so the context ends
// exactly where a byte-by-byte pass would.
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

// N4 + d modulo 2^32 - 1: a wrap adds the carry back in; a sum of exactly
// 2^32 - 1 without a wrap stays as it is. From any N4 the result lies in
// [1, 2^32 - 1], and from there adding d is adding d single steps' worth.
inline uint32_t add_n4(uint32_t n4, uint32_t d) noexcept {
    const uint32_t t = n4 + d;
    return t + static_cast<uint32_t>(t < d);
}

// One counter step.
inline void step_counters(uint32_t &n3, uint32_t &n4) noexcept {
    n3 += kGammaC2;
    n4 = add_n4(n4, kGammaC1);
}

// count steps at once, from counters that have made at least one step.
inline void advance_counters(uint32_t &n3, uint32_t &n4, std::size_t count) noexcept {
    const auto c = static_cast<uint32_t>(count);
    n3 += c * kGammaC2;
    // count C1 modulo 2^32 - 1, folded twice to at most 2^32 - 1.
    const uint64_t x = static_cast<uint64_t>(c) * kGammaC1;
    const uint64_t y = (x >> 32) + (x & 0xffffffffu);
    n4 = add_n4(n4, static_cast<uint32_t>((y >> 32) + (y & 0xffffffffu)));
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
    const std::size_t used = blocks < kBatchBlocks ? blocks : kBatchBlocks;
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
    wipe(words, 8 * used);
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

    // Whole blocks: from the vector kernels where there are any (whole
    // groups of the byte-sliced one, counters made in the kernel, then the
    // rest in batches), else in groups of interleaved lanes.
    const bool vector = left / 8 >= kWordsFrom && have_vector_kernel();
    const std::size_t whole = vector ? left / 8 : left / (8 * kStreamLanes) * kStreamLanes;
    if (whole > 0) {
        uint32_t last[2];
        if (vector) {
            const std::size_t sliced = gamma_vector_blocks(whole);
            if (sliced > 0) {
                step_counters(n3, n4);
                const uint32_t first[2] = {n3, n4};
                gamma_blocks_vector(T, k, first, src, dst, sliced, gamma);
                advance_counters(n3, n4, sliced - 1);
                load_be_words(last, gamma, 2);
            }
            if (whole > sliced)
                gamma_batches(T, k, n3, n4, src + 8 * sliced, dst + 8 * sliced, whole - sliced,
                              last, job);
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
    // Masking, the encryption of the initial value and the re-mask: the
    // re-mask leaves the key minus the new mask beside the new mask, whatever
    // the first mask was, so the first mask is drawn (the generator advances
    // as for masking) but not whitened, and the initial value is encrypted
    // under the key itself, which the masked form only sums back to.
    uint32_t k[8];
    load_be_words(k, key, 8);
    cipher::masked_key_draw_unused(rng);
    uint32_t s[2] = {0, 0};
    if (iv != nullptr) load_be_words(s, iv, 2);
    cipher::encrypt_block(&sbox->lookup[0][0], k, s, s);
    ctx->acc_n3 = s[0];
    ctx->acc_n4 = s[1];
    wipe(s, sizeof s);
    ctx->gamma_pos = 8;
    for (int i = 0; i < 8; ++i) {
        ctx->key.masked[i] = k[i];
        ctx->key.mask[i] = 0;
    }
    wipe(k, sizeof k);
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
