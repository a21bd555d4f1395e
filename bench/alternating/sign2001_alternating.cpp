// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 against nettle by alternating single calls: each round
// makes one call of ours and one of the peer's for every operation, so both
// see the same moments of a noisy machine. Prints the best and the median
// time of each and their ratios (peer / ours).
//   tavel_bench_alternating [rounds]
#include <gmp.h>
#include <nettle/ecc-curve.h>
#include <nettle/ecc.h>
#include <nettle/gostdsa.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "../sign2001_parties.hpp"
#include "tavel.h"

namespace {

using tavel_bench::nettle_random;
using tavel_bench::micros;
using tavel_bench::Party;

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
    Party a, b;
    uint8_t h[32], sig[64];
    for (int i = 0; i < 32; ++i) h[i] = static_cast<uint8_t>(0x5b + 7 * i);
    LCuPoint shared;
    Tavel_LR34_10_2001_sign(&a.c, h, sig);

    std::mt19937 g(2001);
    const ecc_curve *curve = nettle_get_gost_gc256b();
    ecc_point pub, peer, out;
    ecc_scalar key, peer_key;
    ecc_point_init(&pub, curve);
    ecc_point_init(&peer, curve);
    ecc_point_init(&out, curve);
    ecc_scalar_init(&key, curve);
    ecc_scalar_init(&peer_key, curve);
    ecdsa_generate_keypair(&pub, &key, &g, nettle_random);
    ecdsa_generate_keypair(&peer, &peer_key, &g, nettle_random);
    dsa_signature s;
    dsa_signature_init(&s);
    gostdsa_sign(&key, &g, nettle_random, sizeof h, h, &s);

    std::vector<double> t[6];
    int bad = 0;
    for (int i = 0; i < rounds; ++i) {
        t[0].push_back(micros([&] { Tavel_LR34_10_2001_sign(&a.c, h, sig); }));
        t[1].push_back(micros([&] { gostdsa_sign(&key, &g, nettle_random, sizeof h, h, &s); }));
        t[2].push_back(micros([&] { bad |= Tavel_LR34_10_2001_verify(&a.c, h, sig); }));
        t[3].push_back(micros([&] { bad |= gostdsa_verify(&pub, sizeof h, h, &s) != 1; }));
        t[4].push_back(micros([&] { Tavel_LR34_10_2001_gen_mutual_key(&a.c, &b.pub, &shared); }));
        t[5].push_back(micros([&] { ecc_point_mul(&out, &key, &peer); }));
    }
    const char *names[3] = {"sign", "verify", "key agreement (nettle: variable-point multiply)"};
    for (int k = 0; k < 3; ++k) {
        auto &ours = t[2 * k], &peer_t = t[2 * k + 1];
        std::sort(ours.begin(), ours.end());
        std::sort(peer_t.begin(), peer_t.end());
        const double ob = ours.front(), om = ours[ours.size() / 2];
        const double pb = peer_t.front(), pm = peer_t[peer_t.size() / 2];
        std::printf("%s: tavel best %.1f us, median %.1f us; nettle best %.1f us, median %.1f us; "
                    "ratio %.2fx (best), %.2fx (median)\n",
                    names[k], ob, om, pb, pm, pb / ob, pm / om);
    }
    dsa_signature_clear(&s);
    ecc_point_clear(&pub);
    ecc_point_clear(&peer);
    ecc_point_clear(&out);
    ecc_scalar_clear(&key);
    ecc_scalar_clear(&peer_key);
    if (bad != 0) {
        std::fprintf(stderr, "a signature did not verify\n");
        return 1;
    }
    return 0;
}
