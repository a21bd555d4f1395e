// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The parties of the curve benchmarks: a context on the built-in curve with
// a fresh key pair, the random source handed to nettle, and the timer of the
// programs that time single calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>

#include "tavel.h"

namespace tavel_bench {

struct Party {
    Random_ctx rng{};
    LR34_10_2001_ctx c;
    LCuPoint pub{};
    Party() {
        Tavel_LR34_10_2001_clear(&c);
        Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr);
        Tavel_LR34_10_2001_gen_secret_key(&c);
        Tavel_LR34_10_2001_gen_public_key(&c);
        int32_t len;
        Tavel_LR34_10_2001_get_public_key(&c, &pub, &len);
    }
};

// nettle's random callback over a std::mt19937 (benchmark keys only).
inline void nettle_random(void *ctx, size_t n, uint8_t *dst) {
    auto *g = static_cast<std::mt19937 *>(ctx);
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>((*g)());
}

// The time one call of f takes, in microseconds.
template <class F>
double micros(F &&f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    const auto b = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(b - a).count();
}

}  // namespace tavel_bench
