// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.11-94 (test parameters) on 64 KiB and 64-byte messages: ours
// against rhash, libgcrypt and nettle, whole message per iteration (context
// set up, data, result); ours also under a box that is not a well-known one.
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <nettle/gosthash94.h>
#include <rhash.h>

#include <cstring>
#include <utility>
#include <vector>

#include "cipher/sbox.hpp"
#include "tavel.h"

namespace {

std::vector<uint8_t> message(size_t n) {
    std::vector<uint8_t> m(n);
    for (size_t i = 0; i < n; ++i) m[i] = static_cast<uint8_t>(i * 7 + 3);
    return m;
}

// One whole message per iteration under the given box.
void hash_ours(benchmark::State &st, G28147_1989_sbox &sbox) {
    const auto m = message(static_cast<size_t>(st.range(0)));
    Random_ctx rng{};
    uint8_t out[32];
    for (auto _ : st) {
        R34_11_1994_ctx ctx;
        Tavel_R34_11_1994_clear(&ctx);
        Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr);
        Tavel_R34_11_1994_update(&ctx, m.data(), static_cast<int32_t>(m.size()));
        Tavel_R34_11_1994_final(&ctx, out);
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * m.size()));
}

void BM_Hash_Tavel(benchmark::State &st) {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    hash_ours(st, sbox);
}

// The same without the per-message init (which expands the caller's
// substitution box): a context initialised once is copied per message.
void BM_Hash_Tavel_NoInit(benchmark::State &st) {
    const auto m = message(static_cast<size_t>(st.range(0)));
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    R34_11_1994_ctx fresh;
    Tavel_R34_11_1994_clear(&fresh);
    Tavel_R34_11_1994_init(&fresh, &sbox, &rng, nullptr);
    uint8_t out[32];
    for (auto _ : st) {
        R34_11_1994_ctx ctx;
        std::memcpy(&ctx, &fresh, sizeof ctx);
        Tavel_R34_11_1994_update(&ctx, m.data(), static_cast<int32_t>(m.size()));
        Tavel_R34_11_1994_final(&ctx, out);
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * m.size()));
}

// A box that is not one of the well-known ones (the test rows with two
// entries of one row swapped): the rounds run on the record's own tables.
void BM_Hash_Tavel_OtherBox(benchmark::State &st) {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    std::swap(sbox.rows[0][0], sbox.rows[0][1]);
    hash_ours(st, sbox);
}

// Clear and init alone: the part of a short message's cost that the
// substitution box expansion takes.
void BM_Hash_Tavel_InitOnly(benchmark::State &st) {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    for (auto _ : st) {
        R34_11_1994_ctx ctx;
        Tavel_R34_11_1994_clear(&ctx);
        Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr);
        benchmark::DoNotOptimize(ctx);
    }
}

void BM_Hash_Rhash(benchmark::State &st) {
    const auto m = message(static_cast<size_t>(st.range(0)));
    rhash_library_init();
    uint8_t out[32];
    for (auto _ : st) {
        rhash_msg(RHASH_GOST94, m.data(), m.size(), out);
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * m.size()));
}

void BM_Hash_Gcrypt(benchmark::State &st) {
    const auto m = message(static_cast<size_t>(st.range(0)));
    gcry_check_version(nullptr);
    uint8_t out[32];
    for (auto _ : st) {
        gcry_md_hash_buffer(GCRY_MD_GOSTR3411_94, out, m.data(), m.size());
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * m.size()));
}

void BM_Hash_Nettle(benchmark::State &st) {
    const auto m = message(static_cast<size_t>(st.range(0)));
    uint8_t out[32];
    for (auto _ : st) {
        gosthash94_ctx ctx;
        gosthash94_init(&ctx);
        gosthash94_update(&ctx, m.size(), m.data());
        gosthash94_digest(&ctx, sizeof out, out);
        benchmark::DoNotOptimize(out);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * m.size()));
}

}  // namespace

BENCHMARK(BM_Hash_Tavel)->Arg(64 * 1024)->Arg(64);
BENCHMARK(BM_Hash_Tavel_NoInit)->Arg(64 * 1024)->Arg(64);
BENCHMARK(BM_Hash_Tavel_OtherBox)->Arg(64 * 1024)->Arg(64);
BENCHMARK(BM_Hash_Tavel_InitOnly);
BENCHMARK(BM_Hash_Rhash)->Arg(64 * 1024)->Arg(64);
BENCHMARK(BM_Hash_Gcrypt)->Arg(64 * 1024)->Arg(64);
BENCHMARK(BM_Hash_Nettle)->Arg(64 * 1024)->Arg(64);
