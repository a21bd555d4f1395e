// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// One 64-byte message under a fresh key, every mode: ours clear + init + the
// data call(s) (the MAC with its final), against libgcrypt's setkey (with
// its IV or counter) + the data call on a handle opened once.
#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdint>

#include "cipher/sbox.hpp"
#include "tavel.h"

namespace {

constexpr int32_t kMessage = 64;
const uint8_t kKey[32] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b,
                          0x8c, 0x8d, 0x8e, 0x8f, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
                          0x97, 0x98, 0x99, 0x9a, 0x9b, 0x9c, 0x9d, 0x9e, 0x9f, 0xa0};
const uint8_t kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};

struct Message {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    uint8_t buf[kMessage] = {};
    uint8_t mac[8] = {};
};

void report(benchmark::State &st) {
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kMessage);
}

// body(message, context) once per iteration: clear, init and data.
template <class Ctx, class Body>
void fresh_key(benchmark::State &st, Body body) {
    Message m;
    Ctx c;
    for (auto _ : st) {
        body(m, c);
        benchmark::DoNotOptimize(m.buf);
    }
    report(st);
}

void BM_Tavel_SetupEcb(benchmark::State &st) {
    fresh_key<G28147_1989_block_ctx>(st, [](Message &m, G28147_1989_block_ctx &c) {
        Tavel_G28147_1989_block_clear(&c);
        Tavel_G28147_1989_block_init(&c, &m.sbox, &m.rng, kKey);
        Tavel_G28147_1989_block_encrypt(&c, m.buf, m.buf, kMessage / 8);
    });
}

void BM_Tavel_SetupGamma(benchmark::State &st) {
    fresh_key<G28147_1989_gamma_ctx>(st, [](Message &m, G28147_1989_gamma_ctx &c) {
        Tavel_G28147_1989_gamma_clear(&c);
        Tavel_G28147_1989_gamma_init(&c, &m.sbox, &m.rng, kKey, kIv);
        Tavel_G28147_1989_gamma_crypt(&c, m.buf, m.buf, kMessage);
    });
}

void BM_Tavel_SetupCfb(benchmark::State &st) {
    fresh_key<G28147_1989_gamma_ofb_ctx>(st, [](Message &m, G28147_1989_gamma_ofb_ctx &c) {
        Tavel_G28147_1989_gamma_ofb_clear(&c);
        Tavel_G28147_1989_gamma_ofb_init(&c, &m.sbox, &m.rng, kKey, kIv);
        Tavel_G28147_1989_gamma_ofb_encrypt(&c, m.buf, m.buf, kMessage);
    });
}

void BM_Tavel_SetupMac(benchmark::State &st) {
    fresh_key<G28147_1989_mac_ctx>(st, [](Message &m, G28147_1989_mac_ctx &c) {
        Tavel_G28147_1989_mac_clear(&c);
        Tavel_G28147_1989_mac_init(&c, &m.sbox, &m.rng, kKey, kIv);
        Tavel_G28147_1989_mac_update(&c, m.buf, kMessage);
        Tavel_G28147_1989_mac_final(&c, m.mac);
    });
}

gcry_cipher_hd_t gcrypt_cipher(int mode) {
    gcry_check_version(nullptr);
    gcry_cipher_hd_t h;
    gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, mode, 0);
    gcry_cipher_set_sbox(h, "1.2.643.2.2.30.0");
    return h;
}

template <int Mode>
void BM_Gcrypt_Setup(benchmark::State &st) {
    gcry_cipher_hd_t h = gcrypt_cipher(Mode);
    uint8_t buf[kMessage] = {};
    for (auto _ : st) {
        gcry_cipher_setkey(h, kKey, 32);
        if (Mode == GCRY_CIPHER_MODE_CTR) gcry_cipher_setctr(h, kIv, 8);
        if (Mode == GCRY_CIPHER_MODE_CFB) gcry_cipher_setiv(h, kIv, 8);
        gcry_cipher_encrypt(h, buf, kMessage, nullptr, 0);
        benchmark::DoNotOptimize(buf);
    }
    gcry_cipher_close(h);
    report(st);
}

void BM_Gcrypt_SetupMac(benchmark::State &st) {
    gcry_check_version(nullptr);
    gcry_mac_hd_t h;
    gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr);
    char oid[] = "1.2.643.2.2.30.0";
    gcry_mac_ctl(h, GCRYCTL_SET_SBOX, oid, sizeof oid - 1);
    uint8_t buf[kMessage] = {}, mac[4];
    for (auto _ : st) {
        gcry_mac_setkey(h, kKey, 32);
        gcry_mac_reset(h);  // a fresh MAC after the last one's read
        gcry_mac_write(h, buf, kMessage);
        size_t len = sizeof mac;
        gcry_mac_read(h, mac, &len);
        benchmark::DoNotOptimize(mac);
    }
    gcry_mac_close(h);
    report(st);
}

BENCHMARK(BM_Tavel_SetupEcb)->Arg(kMessage);
BENCHMARK(BM_Tavel_SetupGamma)->Arg(kMessage);
BENCHMARK(BM_Tavel_SetupCfb)->Arg(kMessage);
BENCHMARK(BM_Tavel_SetupMac)->Arg(kMessage);
BENCHMARK(BM_Gcrypt_Setup<GCRY_CIPHER_MODE_ECB>)->Name("BM_Gcrypt_SetupEcb")->Arg(kMessage);
BENCHMARK(BM_Gcrypt_Setup<GCRY_CIPHER_MODE_CTR>)->Name("BM_Gcrypt_SetupGamma")->Arg(kMessage);
BENCHMARK(BM_Gcrypt_Setup<GCRY_CIPHER_MODE_CFB>)->Name("BM_Gcrypt_SetupCfb")->Arg(kMessage);
BENCHMARK(BM_Gcrypt_SetupMac)->Arg(kMessage);

}  // namespace
