// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Gamma with feedback (cipher feedback on 64-bit blocks).
//
// Gamma block j is E(C_{j-1}), C_0 being the initial value. Encryption is
// chained: each block needs the ciphertext just made, so whole blocks run one
// after another straight through registers. Decryption knows all the
// ciphertext of a call in advance, so its gamma blocks are made in batches of
// independent, interleaved encryptions. Either way the context ends as a
// byte-by-byte pass leaves it: `feedback` holds the register with its words
// converted in place where no ciphertext byte has replaced them yet.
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

constexpr uint32_t kMagic = TAVEL_MAGIC_GAMMA_OFB;

// Makes the gamma block for a partial last block of a call: the register r
// (two big-endian words of the previous ciphertext block) is converted in
// place in `feedback` and encrypted into `gamma`.
void start_block(G28147_1989_gamma_ofb_ctx *ctx, const uint32_t *T, const uint32_t k[8],
                 const uint32_t r[2]) noexcept {
    uint32_t g[2];
    store_converted(ctx->feedback, r);
    encrypt_block(T, k, r, g);
    store_be_words(ctx->gamma, g, 2);
    ctx->gamma_pos = 0;
    wipe(g, sizeof g);
}

// Whole blocks of encryption, one after another: r holds the register
// (the previous ciphertext block) and ends as the last one made; g the last
// gamma block.
template <bool Rotated, bool Bextr>
void encrypt_chain_form(const uint32_t *T, const uint32_t k[8], const uint8_t *src,
                        uint8_t *dst, std::size_t blocks, uint32_t r[2], uint32_t g[2],
                        whitening_side &side) noexcept {
    uint32_t a[1] = {r[0]}, b[1] = {r[1]};
    for (; blocks > 0; --blocks, src += 8, dst += 8) {
        if constexpr (Rotated)
            stream_encrypt<1, Rotated, Bextr>(T, k, a, b);
        else
            chain_rounds_beside<kEncryptOrder, 32, false, Bextr>(T, k, a[0], b[0], side);
        g[0] = b[0];
        g[1] = a[0];
        a[0] = load_be32(src) ^ g[0];
        b[0] = load_be32(src + 4) ^ g[1];
        store_be32(dst, a[0]);
        store_be32(dst + 4, b[0]);
    }
    r[0] = a[0];
    r[1] = b[0];
}

// Short runs carry the re-mask's whitening (side); long ones, on rotated
// tables, leave it to the end of the call.
template <bool Rotated>
void encrypt_chain(const uint32_t *T, const uint32_t k[8], const uint8_t *src, uint8_t *dst,
                   std::size_t blocks, uint32_t r[2], uint32_t g[2],
                   whitening_side &side) noexcept {
    with_chain_form([&](auto bextr) {
        encrypt_chain_form<Rotated, decltype(bextr)::value>(T, k, src, dst, blocks, r, g, side);
    });
}

void ofb_encrypt(G28147_1989_gamma_ofb_ctx *ctx, const uint8_t *src, uint8_t *dst,
                 std::size_t left, whitening_side &side) noexcept {
    while (left > 0 && ctx->gamma_pos < 8) {
        const auto c = static_cast<uint8_t>(*src++ ^ ctx->gamma[ctx->gamma_pos]);
        *dst++ = c;
        ctx->feedback[ctx->gamma_pos++] = c;
        --left;
    }
    if (left == 0) return;

    uint32_t k[8];
    uint32_t r[2], g[2];
    unmask_key(&ctx->key, k);
    const uint32_t *T = &ctx->sbox->lookup[0][0];
    load_be_words(r, ctx->feedback, 2);
    const std::size_t full = left / 8;
    if (full > 0) {
        if (full >= kRotatedTablesFrom) {
            with_rotated_tables(T, [&](const uint32_t *R) {
                encrypt_chain<true>(R, k, src, dst, full, r, g, side);
            });
        } else {
            encrypt_chain<false>(T, k, src, dst, full, r, g, side);
        }
        src += 8 * full;
        dst += 8 * full;
        left -= 8 * full;
        store_be_words(ctx->feedback, r, 2);
        store_be_words(ctx->gamma, g, 2);
        ctx->gamma_pos = 8;
    }
    if (left > 0) {
        start_block(ctx, T, k, r);
        for (std::size_t i = 0; i < left; ++i) {
            const auto c = static_cast<uint8_t>(src[i] ^ ctx->gamma[i]);
            dst[i] = c;
            ctx->feedback[i] = c;
        }
        ctx->gamma_pos = static_cast<int32_t>(left);
    }
    wipe(k, sizeof k);
    wipe(g, sizeof g);
}

// Whole groups of kStreamLanes blocks of decryption. The gamma inputs are
// the register and the group's ciphertext blocks but its last, which becomes
// the next register; each input block is read before its output is written,
// so in-place decryption works. g receives the last gamma block.
template <bool Rotated>
void decrypt_groups(const uint32_t *T, const uint32_t k[8], const uint8_t *src, uint8_t *dst,
                    std::size_t groups, uint32_t r[2], uint32_t g[2]) noexcept {
    constexpr std::size_t L = kStreamLanes;
    uint32_t a[L] = {}, b[L] = {};
    for (; groups > 0; --groups, src += 8 * L, dst += 8 * L) {
        a[0] = r[0];
        b[0] = r[1];
        for (std::size_t j = 1; j < L; ++j) {
            a[j] = load_be32(src + 8 * (j - 1));
            b[j] = load_be32(src + 8 * (j - 1) + 4);
        }
        r[0] = load_be32(src + 8 * (L - 1));
        r[1] = load_be32(src + 8 * (L - 1) + 4);
        stream_encrypt<L, Rotated>(T, k, a, b);
        xor_gamma_lanes<L>(src, dst, a, b);
    }
    g[0] = b[L - 1];
    g[1] = a[L - 1];
    wipe(a, sizeof a);
    wipe(b, sizeof b);
}

// Up to kBatchBlocks whole blocks of decryption as one kernel run: the gamma
// inputs are the register and the ciphertext blocks but the last, which
// becomes the next register; g receives the last gamma block.
void decrypt_batch(const uint32_t *T, const uint32_t k[8], const uint8_t *src, uint8_t *dst,
                   std::size_t n, uint32_t r[2], uint32_t g[2], mask_job &job) noexcept {
    uint32_t words[2 * kBatchBlocks];
    words[0] = r[0];
    words[1] = r[1];
    load_be_words(words + 2, src, 2 * (n - 1));
    load_be_words(r, src + 8 * (n - 1), 2);
    crypt_blocks_remasking(T, k, words, words, n, false, job);
    for (std::size_t i = 0; i < 2 * n; ++i)
        store_be32(dst + 4 * i, load_be32(src + 4 * i) ^ words[i]);
    g[0] = words[2 * n - 2];
    g[1] = words[2 * n - 1];
    wipe(words, 8 * n);
}

void ofb_decrypt(G28147_1989_gamma_ofb_ctx *ctx, const uint8_t *src, uint8_t *dst,
                 std::size_t left, mask_job &job) noexcept {
    while (left > 0 && ctx->gamma_pos < 8) {
        const uint8_t c = *src++;
        ctx->feedback[ctx->gamma_pos] = c;
        *dst++ = static_cast<uint8_t>(c ^ ctx->gamma[ctx->gamma_pos++]);
        --left;
    }
    if (left == 0) return;

    uint32_t k[8];
    uint32_t r[2], g[2];
    unmask_key(&ctx->key, k);
    const uint32_t *T = &ctx->sbox->lookup[0][0];
    load_be_words(r, ctx->feedback, 2);

    // Whole blocks: in kernel batches where there are vector kernels, else
    // in groups of interleaved lanes and one last batch.
    const bool vector = left / 8 >= kWordsFrom && have_vector_kernel();
    const std::size_t groups = vector ? 0 : left / (8 * kStreamLanes);
    if (groups > 0) {
        if (groups * kStreamLanes >= kRotatedTablesFrom) {
            with_rotated_tables(T, [&](const uint32_t *R) {
                decrypt_groups<true>(R, k, src, dst, groups, r, g);
            });
        } else {
            decrypt_groups<false>(T, k, src, dst, groups, r, g);
        }
        src += 8 * kStreamLanes * groups;
        dst += 8 * kStreamLanes * groups;
        left -= 8 * kStreamLanes * groups;
        store_be_words(ctx->feedback, r, 2);
        store_be_words(ctx->gamma, g, 2);
        ctx->gamma_pos = 8;
    }
    while (left >= 8) {
        const std::size_t whole = left / 8;
        const std::size_t n = whole < kBatchBlocks ? whole : kBatchBlocks;
        decrypt_batch(T, k, src, dst, n, r, g, job);
        src += 8 * n;
        dst += 8 * n;
        left -= 8 * n;
        store_be_words(ctx->feedback, r, 2);
        store_be_words(ctx->gamma, g, 2);
        ctx->gamma_pos = 8;
    }
    if (left > 0) {
        start_block(ctx, T, k, r);
        for (std::size_t i = 0; i < left; ++i) {
            const uint8_t c = src[i];
            ctx->feedback[i] = c;
            dst[i] = static_cast<uint8_t>(c ^ ctx->gamma[i]);
        }
        ctx->gamma_pos = static_cast<int32_t>(left);
    }
    wipe(k, sizeof k);
    wipe(g, sizeof g);
}

template <bool Decrypt>
int ofb_crypt(G28147_1989_gamma_ofb_ctx *ctx, const void *in, void *out, int32_t nbytes) {
    if (int st = mode_data_check(ctx, in, out, kMagic)) return st;
    if (!position_ok(ctx->gamma_pos, 8)) return TAVEL_BAD_PARAMETER;
    // The re-mask's draws come first: the data does not use the generator,
    // so they are the same draws.
    mask_job job;
    masked_key_begin(ctx->rng, job);
    if (nbytes > 0) {
        const auto *src = static_cast<const uint8_t *>(in);
        auto *dst = static_cast<uint8_t *>(out);
        if constexpr (Decrypt) {
            ofb_decrypt(ctx, src, dst, static_cast<std::size_t>(nbytes), job);
        } else {
            // The chain carries the whitening.
            whitening_side side(job);
            ofb_encrypt(ctx, src, dst, static_cast<std::size_t>(nbytes), side);
            side.finish();
        }
    }
    masked_key_finish(&ctx->key, job);
    // What the chains spilled below this frame (key words among them, with
    // some compilers).
    wipe_stack<8192>();
    return TAVEL_OK;
}

}  // namespace
}  // namespace tavel::cipher

using namespace tavel;

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_init(G28147_1989_gamma_ofb_ctx *ctx,
                                                          G28147_1989_sbox *sbox,
                                                          Random_ctx *rng, const void *key,
                                                          const void *iv) {
    if (int st = cipher::mode_init_begin(ctx, sbox, rng, key, cipher::kMagic)) return st;
    if (iv != nullptr)
        std::memcpy(ctx->feedback, iv, 8);
    else
        std::memset(ctx->feedback, 0, 8);
    ctx->gamma_pos = 8;
    cipher::masked_key_load(rng, &ctx->key, key);  // no re-masking in this init
    ctx->initialised = 1;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_clear(G28147_1989_gamma_ofb_ctx *ctx) {
    return clear_ctx(ctx, cipher::kMagic);
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_encrypt(G28147_1989_gamma_ofb_ctx *ctx,
                                                             const void *in, void *out,
                                                             int32_t nbytes) {
    return cipher::ofb_crypt<false>(ctx, in, out, nbytes);
}

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_decrypt(G28147_1989_gamma_ofb_ctx *ctx,
                                                             const void *in, void *out,
                                                             int32_t nbytes) {
    return cipher::ofb_crypt<true>(ctx, in, out, nbytes);
}

}  // extern "C"
