// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST 28147-89 simple replacement: ours against libgcrypt and Crypto++.
#include <benchmark/benchmark.h>
#include <cryptopp/gost.h>
#include <cryptopp/modes.h>
#include <gcrypt.h>

#include <vector>

#include "cipher/sbox.hpp"
#include "tavel.h"

namespace {

constexpr size_t kBig = 64 * 1024;

void BM_Tavel_OneBlock(benchmark::State &st) {
    const uint32_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t blk[2] = {9, 10};
    const uint32_t *T = tavel::cipher::default_lookup();
    for (auto _ : st) {
        Tavel__GOSTE_(T, key, blk, blk);
        benchmark::DoNotOptimize(blk);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * 8);
}
BENCHMARK(BM_Tavel_OneBlock)->Arg(8);

void BM_Tavel_ECB(benchmark::State &st) {
    const size_t n = static_cast<size_t>(st.range(0));
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    G28147_1989_block_ctx ctx;
    Tavel_G28147_1989_block_clear(&ctx);
    const uint8_t key[32] = {1, 2, 3};
    Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, key);
    std::vector<uint8_t> in(n, 0x5a), out(n);
    for (auto _ : st) {
        Tavel_G28147_1989_block_encrypt(&ctx, in.data(), out.data(), static_cast<int32_t>(n / 8));
        benchmark::DoNotOptimize(out.data());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(BM_Tavel_ECB)->Arg(kBig)->Arg(64);

void BM_Gcrypt_ECB(benchmark::State &st) {
    const size_t n = static_cast<size_t>(st.range(0));
    gcry_check_version(nullptr);
    gcry_cipher_hd_t h;
    gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0);
    gcry_cipher_set_sbox(h, "1.2.643.2.2.30.0");
    const uint8_t key[32] = {1, 2, 3};
    gcry_cipher_setkey(h, key, 32);
    std::vector<uint8_t> in(n, 0x5a), out(n);
    for (auto _ : st) {
        gcry_cipher_encrypt(h, out.data(), n, in.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    gcry_cipher_close(h);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(BM_Gcrypt_ECB)->Arg(kBig)->Arg(64);
// One block through the peer's own call.
BENCHMARK(BM_Gcrypt_ECB)->Name("BM_Gcrypt_OneBlock")->Arg(8);

void BM_CryptoPP_ECB(benchmark::State &st) {
    const size_t n = static_cast<size_t>(st.range(0));
    const uint8_t key[32] = {1, 2, 3};
    CryptoPP::ECB_Mode<CryptoPP::GOST>::Encryption enc(key, 32);
    std::vector<uint8_t> in(n, 0x5a), out(n);
    for (auto _ : st) {
        enc.ProcessData(out.data(), in.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(BM_CryptoPP_ECB)->Arg(kBig)->Arg(64);
BENCHMARK(BM_CryptoPP_ECB)->Name("BM_CryptoPP_OneBlock")->Arg(8);

void BM_Tavel_GenSecretKey(benchmark::State &st) {
    Random_ctx rng{};
    uint8_t out[32];
    for (auto _ : st) {
        Tavel_Gen_SecretKey_(&rng, out, 1);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Tavel_GenSecretKey);

}  // namespace
