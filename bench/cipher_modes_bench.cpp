// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Gamma, gamma with feedback, MAC and file MAC: ours against libgcrypt and
// the OpenSSL GOST engine's ciphers (when it loads), in the same run.
//
// Each result carries bytes_per_second and cpb (time-stamp counter ticks per
// byte). libgcrypt has no GOST counter mode of its own; its generic CTR over
// GOST 28147-89 stands in as the nearest counter-mode peer. The engine's
// gost89-cnt is the standard's counter mode.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define TAVEL_BENCH_TSC 1
#endif

#include "cipher/sbox.hpp"
#include "gost_engine.hpp"
#include "tavel.h"

namespace {

constexpr size_t kLong = 64 * 1024;
constexpr size_t kShort = 64;
const uint8_t kKey[32] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b,
                          0x8c, 0x8d, 0x8e, 0x8f, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
                          0x97, 0x98, 0x99, 0x9a, 0x9b, 0x9c, 0x9d, 0x9e, 0x9f, 0xa0};
const uint8_t kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};

inline uint64_t ticks() {
#ifdef TAVEL_BENCH_TSC
    return __rdtsc();
#else
    return 0;
#endif
}

// Runs body once per iteration over n bytes and reports throughput and cpb.
template <class F>
void run(benchmark::State &st, size_t n, F &&body) {
    const uint64_t t0 = ticks();
    for (auto _ : st) body();
    const uint64_t t1 = ticks();
    const auto bytes = static_cast<double>(st.iterations()) * static_cast<double>(n);
    st.SetBytesProcessed(static_cast<int64_t>(bytes));
    if (t1 > t0) st.counters["cpb"] = static_cast<double>(t1 - t0) / bytes;
}

// ---- ours ----------------------------------------------------------------
void BM_Tavel_Gamma(benchmark::State &st) {
    const auto n = static_cast<size_t>(st.range(0));
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    G28147_1989_gamma_ctx c;
    Tavel_G28147_1989_gamma_clear(&c);
    Tavel_G28147_1989_gamma_init(&c, &sbox, &rng, kKey, kIv);
    std::vector<uint8_t> buf(n, 0x5a);
    run(st, n, [&] {
        Tavel_G28147_1989_gamma_crypt(&c, buf.data(), buf.data(), static_cast<int32_t>(n));
        benchmark::DoNotOptimize(buf.data());
    });
}
BENCHMARK(BM_Tavel_Gamma)->Arg(kLong)->Arg(kShort);

template <bool Decrypt>
void BM_Tavel_Cfb(benchmark::State &st) {
    const auto n = static_cast<size_t>(st.range(0));
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    G28147_1989_gamma_ofb_ctx c;
    Tavel_G28147_1989_gamma_ofb_clear(&c);
    Tavel_G28147_1989_gamma_ofb_init(&c, &sbox, &rng, kKey, kIv);
    std::vector<uint8_t> buf(n, 0x5a);
    run(st, n, [&] {
        if (Decrypt)
            Tavel_G28147_1989_gamma_ofb_decrypt(&c, buf.data(), buf.data(), static_cast<int32_t>(n));
        else
            Tavel_G28147_1989_gamma_ofb_encrypt(&c, buf.data(), buf.data(), static_cast<int32_t>(n));
        benchmark::DoNotOptimize(buf.data());
    });
}
BENCHMARK(BM_Tavel_Cfb<false>)->Name("BM_Tavel_CfbEncrypt")->Arg(kLong)->Arg(kShort);
BENCHMARK(BM_Tavel_Cfb<true>)->Name("BM_Tavel_CfbDecrypt")->Arg(kLong)->Arg(kShort);

void BM_Tavel_Mac(benchmark::State &st) {
    const auto n = static_cast<size_t>(st.range(0));
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    G28147_1989_mac_ctx c;
    Tavel_G28147_1989_mac_clear(&c);
    Tavel_G28147_1989_mac_init(&c, &sbox, &rng, kKey, kIv);
    std::vector<uint8_t> buf(n, 0x5a);
    run(st, n, [&] {
        Tavel_G28147_1989_mac_update(&c, buf.data(), static_cast<int32_t>(n));
        benchmark::DoNotOptimize(c.state);
    });
}
BENCHMARK(BM_Tavel_Mac)->Arg(kLong)->Arg(kShort);

// ---- libgcrypt -------------------------------------------------------------
gcry_cipher_hd_t gcrypt_open(int mode) {
    gcry_check_version(nullptr);
    gcry_cipher_hd_t h;
    gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, mode, 0);
    gcry_error_t err = gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>("1.2.643.2.2.30.0"), 0);
    (void)err;
    gcry_cipher_setkey(h, kKey, 32);
    return h;
}

template <int Mode, bool Decrypt>
void BM_Gcrypt_Cipher(benchmark::State &st) {
    const auto n = static_cast<size_t>(st.range(0));
    gcry_cipher_hd_t h = gcrypt_open(Mode);
    std::vector<uint8_t> buf(n, 0x5a);
    run(st, n, [&] {
        if (Mode == GCRY_CIPHER_MODE_CTR)
            gcry_cipher_setctr(h, kIv, 8);
        else
            gcry_cipher_setiv(h, kIv, 8);
        if (Decrypt)
            gcry_cipher_decrypt(h, buf.data(), n, nullptr, 0);
        else
            gcry_cipher_encrypt(h, buf.data(), n, nullptr, 0);
        benchmark::DoNotOptimize(buf.data());
    });
    gcry_cipher_close(h);
}
BENCHMARK(BM_Gcrypt_Cipher<GCRY_CIPHER_MODE_CTR, false>)->Name("BM_Gcrypt_Ctr")->Arg(kLong)->Arg(kShort);
BENCHMARK(BM_Gcrypt_Cipher<GCRY_CIPHER_MODE_CFB, false>)->Name("BM_Gcrypt_CfbEncrypt")->Arg(kLong)->Arg(kShort);
BENCHMARK(BM_Gcrypt_Cipher<GCRY_CIPHER_MODE_CFB, true>)->Name("BM_Gcrypt_CfbDecrypt")->Arg(kLong)->Arg(kShort);

void BM_Gcrypt_Mac(benchmark::State &st) {
    const auto n = static_cast<size_t>(st.range(0));
    gcry_check_version(nullptr);
    gcry_mac_hd_t h;
    gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr);
    char oid[] = "1.2.643.2.2.30.0";
    gcry_mac_ctl(h, GCRYCTL_SET_SBOX, oid, sizeof oid - 1);
    gcry_mac_setkey(h, kKey, 32);
    std::vector<uint8_t> buf(n, 0x5a);
    run(st, n, [&] {
        gcry_mac_write(h, buf.data(), n);
        benchmark::DoNotOptimize(buf.data());
    });
    gcry_mac_close(h);
}
BENCHMARK(BM_Gcrypt_Mac)->Arg(kLong)->Arg(kShort);

// ---- OpenSSL GOST engine ----------------------------------------------------
using tavel_bench::gost_engine;

template <bool Decrypt>
void BM_Engine_Cipher(benchmark::State &st, const char *name) {
    const auto n = static_cast<size_t>(st.range(0));
    ENGINE *e = gost_engine();
    const EVP_CIPHER *cipher = e ? ENGINE_get_cipher(e, OBJ_txt2nid(name)) : nullptr;
    if (cipher == nullptr) {
        st.SkipWithError("GOST engine not available");
        return;
    }
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> buf(n, 0x5a);
    int outl = 0;
    run(st, n, [&] {
        EVP_CipherInit_ex(c, cipher, e, kKey, kIv, Decrypt ? 0 : 1);
        EVP_CipherUpdate(c, buf.data(), &outl, buf.data(), static_cast<int>(n));
        benchmark::DoNotOptimize(buf.data());
    });
    EVP_CIPHER_CTX_free(c);
}
void BM_Engine_Cnt(benchmark::State &st) { BM_Engine_Cipher<false>(st, "gost89-cnt"); }
void BM_Engine_CfbEncrypt(benchmark::State &st) { BM_Engine_Cipher<false>(st, "gost89"); }
void BM_Engine_CfbDecrypt(benchmark::State &st) { BM_Engine_Cipher<true>(st, "gost89"); }
BENCHMARK(BM_Engine_Cnt)->Arg(kLong)->Arg(kShort);
BENCHMARK(BM_Engine_CfbEncrypt)->Arg(kLong)->Arg(kShort);
BENCHMARK(BM_Engine_CfbDecrypt)->Arg(kLong)->Arg(kShort);

// The engine's gost-mac digest is left out: on this build its key control
// call crashes inside the engine, and without a key it refuses all data.

// ---- file MAC: 64 MiB file, against reading it and a MAC in memory ----------
const std::string &big_file() {
    static const std::string path = [] {
        std::string p = "/tmp/tavel_bench_64mib.bin";
        std::vector<uint8_t> chunk(1 << 20);
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 131 + 7);
        std::FILE *f = std::fopen(p.c_str(), "wb");
        for (int i = 0; f != nullptr && i < 64; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
        if (f != nullptr) std::fclose(f);
        std::atexit([] { std::remove("/tmp/tavel_bench_64mib.bin"); });
        return p;
    }();
    return path;
}
constexpr size_t kFile = 64u << 20;

void BM_Tavel_FileMac(benchmark::State &st) {
    const std::string &p = big_file();
    uint8_t mac[8];
    run(st, kFile, [&] {
        Tavel_G28147_1989_mac_file_const(p.c_str(), mac);
        benchmark::DoNotOptimize(mac);
    });
}
BENCHMARK(BM_Tavel_FileMac)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Tavel_ReadThenMac(benchmark::State &st) {
    const std::string &p = big_file();
    std::vector<uint8_t> all(kFile);
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    uint8_t mac[8];
    run(st, kFile, [&] {
        std::FILE *f = std::fopen(p.c_str(), "rb");
        const size_t got = std::fread(all.data(), 1, all.size(), f);
        std::fclose(f);
        Random_ctx rng{};
        G28147_1989_mac_ctx c;
        Tavel_G28147_1989_mac_clear(&c);
        Tavel_G28147_1989_mac_init(&c, &sbox, &rng, kKey, kIv);
        for (size_t off = 0; off < got; off += 1u << 30)
            Tavel_G28147_1989_mac_update(&c, all.data() + off,
                                         static_cast<int32_t>(std::min<size_t>(got - off, 1u << 30)));
        Tavel_G28147_1989_mac_final(&c, mac);
        benchmark::DoNotOptimize(mac);
    });
}
BENCHMARK(BM_Tavel_ReadThenMac)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
