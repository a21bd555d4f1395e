// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Every family on several threads at once. Each thread has its own contexts
// and generator; all of them share one S-box record (initialised again by
// every thread, as programs do) and the library's built-in tables and
// parameter records. Under ThreadSanitizer any data race fails the run;
// every thread also checks its results against the main thread's.
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 3;

G28147_1989_sbox shared_sbox;

// What one thread computes; equal for every thread (same inputs and seeds).
struct Results {
    uint8_t block[64], gamma[300], ofb[300], mac[8], hash[32], key[64];
    uint8_t sig94_ok, sig2001_ok, dh[64], vko[64];
    int status;  // the first non-zero status seen, as family*100 + status
    Results() { std::memset(static_cast<void *>(this), 0, sizeof *this); }  // padding too: compared whole
    void check(int family, int st) {
        if (st != 0 && status == 0) status = family * 100 + st;
    }
};

void run_families(Results &out) {
    Random_ctx rng = tavel::test::forced_rng(0x1234u);
    uint8_t key[32], iv[8], data[300];
    for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 13 + 7);
    for (int i = 0; i < 8; ++i) iv[i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < 300; ++i) data[i] = static_cast<uint8_t>(i * 5);

    G28147_1989_block_ctx b;
    Tavel_G28147_1989_block_clear(&b);
    out.check(1, Tavel_G28147_1989_block_init(&b, &shared_sbox, &rng, key));
    out.check(1, Tavel_G28147_1989_block_encrypt(&b, data, out.block, 8));
    G28147_1989_gamma_ctx g;
    Tavel_G28147_1989_gamma_clear(&g);
    out.check(2, Tavel_G28147_1989_gamma_init(&g, &shared_sbox, &rng, key, iv));
    out.check(2, Tavel_G28147_1989_gamma_crypt(&g, data, out.gamma, 300));
    G28147_1989_gamma_ofb_ctx f;
    Tavel_G28147_1989_gamma_ofb_clear(&f);
    out.check(3, Tavel_G28147_1989_gamma_ofb_init(&f, &shared_sbox, &rng, key, iv));
    out.check(3, Tavel_G28147_1989_gamma_ofb_encrypt(&f, data, out.ofb, 300));
    G28147_1989_mac_ctx m;
    Tavel_G28147_1989_mac_clear(&m);
    out.check(4, Tavel_G28147_1989_mac_init(&m, &shared_sbox, &rng, key, iv));
    out.check(4, Tavel_G28147_1989_mac_update(&m, data, 300));
    out.check(4, Tavel_G28147_1989_mac_final(&m, out.mac));
    R34_11_1994_ctx h;
    Tavel_R34_11_1994_clear(&h);
    out.check(5, Tavel_R34_11_1994_init(&h, &shared_sbox, &rng, nullptr));
    out.check(5, Tavel_R34_11_1994_update(&h, data, 300));
    out.check(5, Tavel_R34_11_1994_final(&h, out.hash));
    out.check(6, Tavel_Gen_SecretKey_(&rng, out.key, 2));

    LR34_10_1994_ctx s94;
    Tavel_LR34_10_1994_clear(&s94);
    out.check(7, Tavel_LR34_10_1994_set_parms(&s94, &rng, nullptr, 64, nullptr, 32, nullptr));
    out.check(7, Tavel_LR34_10_1994_gen_secret_key(&s94));
    out.check(7, Tavel_LR34_10_1994_gen_public_key(&s94));
    uint8_t sig[64];
    out.check(7, Tavel_LR34_10_1994_sign(&s94, out.hash, sig));
    out.sig94_ok = Tavel_LR34_10_1994_verify(&s94, out.hash, sig) == 0;

    LDH_PKA_ctx da, db;
    Tavel_LDH_PKA_clear(&da);
    Tavel_LDH_PKA_clear(&db);
    out.check(8, Tavel_LDH_PKA_set_parms(&da, &rng, nullptr, 64, nullptr));
    out.check(8, Tavel_LDH_PKA_set_parms(&db, &rng, nullptr, 64, nullptr));
    out.check(8, Tavel_LDH_PKA_gen_secret_key(&da));
    out.check(8, Tavel_LDH_PKA_gen_secret_key(&db));
    out.check(8, Tavel_LDH_PKA_gen_public_key(&da));
    out.check(8, Tavel_LDH_PKA_gen_public_key(&db));
    uint8_t yb[64];
    int32_t len = 0;
    out.check(8, Tavel_LDH_PKA_get_public_key(&db, yb, &len));
    out.check(8, Tavel_LDH_PKA_gen_mutual_key(&da, yb, out.dh));

    LR34_10_2001_ctx ea, eb;
    for (LR34_10_2001_ctx *c : {&ea, &eb}) {
        Tavel_LR34_10_2001_clear(c);
        out.check(9, Tavel_LR34_10_2001_set_parms(c, &rng, nullptr, 0, nullptr, 32, nullptr,
                                                  nullptr, nullptr));
        out.check(9, Tavel_LR34_10_2001_gen_secret_key(c));
        out.check(9, Tavel_LR34_10_2001_gen_public_key(c));
    }
    out.check(9, Tavel_LR34_10_2001_sign(&ea, out.hash, sig));
    out.sig2001_ok = Tavel_LR34_10_2001_verify(&ea, out.hash, sig) == 0;
    LCuPoint qb, k;
    out.check(9, Tavel_LR34_10_2001_get_public_key(&eb, &qb, &len));
    out.check(9, Tavel_LR34_10_2001_gen_mutual_key(&ea, &qb, &k));
    std::memcpy(out.vko, k.X, 32);
    std::memcpy(out.vko + 32, k.Y, 32);
}

}  // namespace

int main() {
    shared_sbox = tavel::test::test_sbox();
    Results expected;
    run_families(expected);  // also expands the shared record once
    if (expected.status != 0 || !expected.sig94_ok || !expected.sig2001_ok) {
        std::fprintf(stderr, "threads: the calls fail on one thread (%d)\n", expected.status);
        return 1;
    }
    std::vector<Results> got(kThreads * kRounds);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&got, round, t] { run_families(got[round * kThreads + t]); });
        for (std::thread &t : threads) t.join();
    }
    int bad = 0;
    for (const Results &r : got) {
        if (std::memcmp(&r, &expected, sizeof r) != 0) ++bad;
    }
    if (bad != 0) {
        std::fprintf(stderr, "threads: %d thread(s) computed other results\n", bad);
        return 1;
    }
    std::printf("threads: %d threads x %d rounds agree\n", kThreads, kRounds);
    return 0;
}
