// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Generator steps, output words and the exported draws.
#include "../frame/cpu.hpp"
#include "../frame/frame.hpp"
#include "random.hpp"

namespace tavel::random {
namespace {

// One multiplier per lane; M * 2^16 - 1 and M * 2^15 - 1 are prime.
constexpr uint32_t multipliers[8] = {0x4650, 0x78b7, 0x5a7b, 0x4b0f,
                                     0x711f, 0x6174, 0x4a82, 0x54db};

// The lanes stepped in a local copy, written back once: stores to the
// caller's output then cannot force the lanes to be reloaded.
struct Lanes {
    uint32_t g[8];
    explicit Lanes(const Random_ctx *ctx) noexcept {
        for (int i = 0; i < 8; ++i) g[i] = ctx->gen[i];
    }
    // Writes the lanes back and clears the copy.
    void store(Random_ctx *ctx) noexcept {
        for (int i = 0; i < 8; ++i) ctx->gen[i] = g[i];
        wipe(g, sizeof g);
    }
    uint32_t next() noexcept {
        for (int i = 0; i < 8; ++i) g[i] = multipliers[i] * (g[i] & 0xffffu) + (g[i] >> 16);
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k) w ^= (g[2 * k] << 16) ^ (g[2 * k + 1] & 0xffffu);
        return w;
    }
};

}  // namespace

void step(Random_ctx *ctx) noexcept {
    for (int i = 0; i < 8; ++i) {
        const uint32_t g = ctx->gen[i];
        ctx->gen[i] = multipliers[i] * (g & 0xffffu) + (g >> 16);
    }
}

uint32_t output(const Random_ctx *ctx) noexcept {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w ^= (ctx->gen[2 * k] << 16) ^ (ctx->gen[2 * k + 1] & 0xffffu);
    return w;
}

namespace {

// The SSE2 form on x86-64: its registers hold the lanes, so nothing of them
// is left in memory but the caller's output and the context. (The 32-bit
// builds keep the scalar lanes: there the vector form's state and
// multipliers do not fit the eight vector registers, and it is no faster.)
bool vector_draw(Random_ctx *ctx, void *out, std::size_t nwords) noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (cpu::has(cpu::kSse2)) {
        fill_words_sse2(ctx->gen, out, nwords);
        return true;
    }
#else
    (void)ctx, (void)out, (void)nwords;
#endif
    return false;
}

}  // namespace

void fill_words(Random_ctx *ctx, uint32_t *w, std::size_t nwords) noexcept {
    ensure_seeded(ctx);
    if (vector_draw(ctx, w, nwords)) return;
    Lanes l(ctx);
    for (std::size_t i = 0; i < nwords; ++i) w[i] = l.next();
    l.store(ctx);
}

void fill_bytes(Random_ctx *ctx, void *out, int32_t nbytes) noexcept {
    ensure_seeded(ctx);
    if (nbytes <= 0) return;  // a negative count is treated as zero
    auto *b = static_cast<uint8_t *>(out);
    auto left = static_cast<std::size_t>(nbytes);
    if (vector_draw(ctx, b, left / 4)) {
        if (left % 4 != 0) {
            uint8_t tail[4];
            vector_draw(ctx, tail, 1);
            std::memcpy(b + left / 4 * 4, tail, left % 4);
        }
        return;
    }
    Lanes l(ctx);
    for (; left >= 4; left -= 4, b += 4) store_le32(b, l.next());
    if (left > 0) {
        uint8_t tail[4];
        store_le32(tail, l.next());
        std::memcpy(b, tail, left);
    }
    l.store(ctx);
}

}  // namespace tavel::random

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_FillByRandom_(Random_ctx *ctx, void *out, int32_t nbytes) {
    tavel::random::fill_bytes(ctx, out, nbytes);
    return 0;
}

TAVEL_API int TAVEL_CALL Tavel_Random_Fill(Random_ctx *ctx, void *out, int32_t nbytes) {
    if (out == nullptr) return TAVEL_NULL_ARG;
    if (nbytes < 0) nbytes = 0;
    const int32_t q = nbytes / 4, r = nbytes % 4;
    auto *b = static_cast<uint8_t *>(out);
    tavel::random::fill_bytes(ctx, b, 4 * q);
    for (int32_t i = 0; i < q; ++i)
        tavel::store_be32(b + 4 * i, tavel::load_le32(b + 4 * i));
    if (r != 0) {
        uint8_t word[4];
        tavel::random::fill_bytes(ctx, word, 4);
        tavel::store_be32(word, tavel::load_le32(word));
        std::memcpy(b + 4 * q, word, static_cast<std::size_t>(r));
    }
    return 0;
}

TAVEL_API void TAVEL_CALL Tavel_ForceRandom_(Random_ctx *ctx, uint32_t w0, uint32_t w1,
                                             uint32_t w2, uint32_t w3, uint32_t w4,
                                             uint32_t w5, uint32_t w6, uint32_t w7,
                                             signed char flag) {
    for (int i = 0; i < 8; ++i) ctx->saved_gen[i] = ctx->gen[i];
    ctx->saved_seeded = ctx->seeded;
    const uint32_t w[8] = {w0, w1, w2, w3, w4, w5, w6, w7};
    for (int i = 0; i < 8; ++i) ctx->gen[i] = w[i];
    ctx->seeded = static_cast<int16_t>(flag);
}

}  // extern "C"
