// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Seeding of a fresh generator from the time-stamp counter, the calendar
// time and the operating system's random source.
#include <ctime>

#include "../frame/frame.hpp"
#include "random.hpp"

namespace tavel::random {
namespace {

constexpr uint64_t seed_rotor = 0x9E3779B97F4A7C15ull;
constexpr uint64_t seed_modulus = 0xFFFFFFFFFFFFFFC5ull;  // 2^64 - 59

// Fibonacci register of x^32 + x^7 + x^5 + x^3 + x^2 + x + 1, shifting down.
void lfsr_step(Random_ctx *ctx) noexcept {
    const uint32_t a = ctx->lfsr;
    const uint32_t f = (a ^ (a >> 1) ^ (a >> 2) ^ (a >> 3) ^ (a >> 5) ^ (a >> 7)) & 1u;
    ctx->lfsr = (a >> 1) | (f << 31);
}

void lfsr_steps(Random_ctx *ctx, int n) noexcept {
    for (int i = 0; i < n; ++i) lfsr_step(ctx);
}

}  // namespace

void seed(Random_ctx *ctx) noexcept {
    ctx->stop_nibble = (read_tick() >> 2) & 0xfu;

    static constexpr int lane_order[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    for (int lane : lane_order) {
        const uint32_t a = read_tick();
        const uint32_t b = read_tick();
        ctx->gen[lane] = (a >> 2) ^ (b << 16);
    }

    // The counter and the clock alone are guessable: mix in the OS source.
    // If it fails the seeding goes on without it.
    uint32_t os_words[8];
    if (os_random(os_words, sizeof os_words))
        for (int i = 0; i < 8; ++i) ctx->gen[i] ^= os_words[i];
    wipe(os_words, sizeof os_words);

    ctx->lfsr = static_cast<uint32_t>(std::time(nullptr));
    lfsr_steps(ctx, 64);

    uint64_t rotor = seed_rotor;
    for (int p = 0; p < 4; ++p) {
        for (int rep = 0; rep < 64; ++rep) {
            for (int i = 0; i < 16; ++i) step(ctx);
            while (((ctx->gen[1] + ctx->gen[3]) & 0xfu) != ctx->stop_nibble) step(ctx);

            const uint32_t l = ctx->lfsr;
            const uint32_t s = (l ^ (l >> 8) ^ (l >> 16) ^ (l >> 24)) & 0xffu;
            const uint32_t t = read_tick();
            ctx->stop_nibble = ((t >> 3) ^ (s >> 4) ^ s) & 0xfu;

            lfsr_steps(ctx, 64);

            if ((read_tick() & 4u) != 0) {
                uint64_t v = (static_cast<uint64_t>(ctx->gen[2 * p] ^
                                                    static_cast<uint32_t>(rotor >> 32))
                              << 32) +
                             (ctx->gen[2 * p + 1] ^ static_cast<uint32_t>(rotor));
                rotor = (rotor << 1) | (rotor >> 63);
                if (v >= seed_modulus) v -= seed_modulus;
                ctx->gen[2 * p] = static_cast<uint32_t>(v >> 32);
                ctx->gen[2 * p + 1] = static_cast<uint32_t>(v);
            }
        }
    }
}

}  // namespace tavel::random
