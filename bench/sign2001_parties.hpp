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

// The parameter sets of the same-curve comparisons (RFC 4357 section 11.4,
// RFC 7836 appendix A.2), as big-endian hex: p, a, b, q, x, y.
struct CurveHex {
    const char *name, *p, *a, *b, *q, *x, *y;
};
inline constexpr CurveHex kCryptoProA{
    "CryptoPro-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94",
    "00000000000000000000000000000000000000000000000000000000000000a6",
    "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",
    "0000000000000000000000000000000000000000000000000000000000000001",
    "8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14"};
inline constexpr CurveHex kCryptoProB{
    "CryptoPro-B", "8000000000000000000000000000000000000000000000000000000000000c99",
    "8000000000000000000000000000000000000000000000000000000000000c96",
    "3e1af419a269a5f866a7d3c25c3df80ae979259373ff2b182f49d4ce7e1bbc8b",
    "800000000000000000000000000000015f700cfff1a624e5e497161bcc8a198f",
    "0000000000000000000000000000000000000000000000000000000000000001",
    "3fa8124359f96680b83d1c3eb2c070e5c545c9858d03ecfb744bf8d717717efc"};
inline constexpr CurveHex kCryptoProC{
    "CryptoPro-C", "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d759b",
    "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d7598",
    "000000000000000000000000000000000000000000000000000000000000805a",
    "9b9f605f5a858107ab1ec85e6b41c8aa582ca3511eddfb74f02f3a6598980bb9",
    "0000000000000000000000000000000000000000000000000000000000000000",
    "41ece55743711a8c3cbf3783cd08c0ee4d4dc440d4641a8f366e550dfdb3bb67"};
inline constexpr CurveHex kTc26A{
    "TC26-256-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
    "c2173f1513981673af4892c23035a27ce25e2013bf95aa33b22c656f277e7335",
    "295f9bae7428ed9ccc20e7c359a9d41a22fccd9108e17bf7ba9337a6f8ae9513",
    "400000000000000000000000000000000fd8cddfc87b6635c115af556c360c67",
    "91e38443a5e82c0d880923425712b2bb658b9196932e02c78b2582fe742daa28",
    "32879423ab1a0375895786c4bb46e9565fde0b5344766740af268adb32322e5c"};

inline void hex_bytes(const char *h, uint8_t *out) {
    auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (int i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>(nib(h[2 * i]) << 4 | nib(h[2 * i + 1]));
}

// A context with the curve (the built-in one for nullptr) and a fresh key
// pair. other_base: the curve's numbers with the base point 7P instead, a
// curve that no table knows.
struct Party {
    Random_ctx rng{};
    LR34_10_2001_ctx c;
    LCuPoint pub{};
    explicit Party(const CurveHex *curve = nullptr, bool other_base = false) {
        Tavel_LR34_10_2001_clear(&c);
        if (curve == nullptr) {
            Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr);
        } else {
            uint8_t p[32], a[32], b[32], q[32];
            hex_bytes(curve->p, p);
            hex_bytes(curve->a, a);
            hex_bytes(curve->b, b);
            hex_bytes(curve->q, q);
            LCuPoint g{};
            hex_bytes(curve->x, reinterpret_cast<uint8_t *>(g.X));
            hex_bytes(curve->y, reinterpret_cast<uint8_t *>(g.Y));
            if (other_base) {
                // 7P as the public key of the secret key 7
                Tavel_LR34_10_2001_set_parms(&c, &rng, p, 32, q, 32, a, b, &g);
                uint8_t seven[32] = {};
                seven[31] = 7;
                Tavel_LR34_10_2001_set_secret_key(&c, seven);
                Tavel_LR34_10_2001_gen_public_key(&c);
                int32_t len;
                Tavel_LR34_10_2001_get_public_key(&c, &g, &len);
                Tavel_LR34_10_2001_clear(&c);
            }
            Tavel_LR34_10_2001_set_parms(&c, &rng, p, 32, q, 32, a, b, &g);
        }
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
