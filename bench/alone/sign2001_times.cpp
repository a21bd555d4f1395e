// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 sign, verify and key agreement timed by single calls,
// with no framework and no peer, so that every build (32-bit x86 Linux, the
// Windows build under wine) can be timed. Prints the best and the median
// time of each operation and the rate of the best.
//   tavel_times [rounds] [curve]
// curve: test (the built-in one, by default), A, B, C (CryptoPro), TCA
// (TC26-256-A) or C7 (CryptoPro-C with another base point), all but the
// first set through the custom path.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../sign2001_parties.hpp"
#include "tavel.h"

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const char *name = argc > 2 ? argv[2] : "test";
    const tavel_bench::CurveHex *curve = nullptr;
    const bool other = std::strcmp(name, "C7") == 0;
    if (std::strcmp(name, "A") == 0) curve = &tavel_bench::kCryptoProA;
    if (std::strcmp(name, "B") == 0) curve = &tavel_bench::kCryptoProB;
    if (std::strcmp(name, "C") == 0 || other) curve = &tavel_bench::kCryptoProC;
    if (std::strcmp(name, "TCA") == 0) curve = &tavel_bench::kTc26A;
    tavel_bench::Party a(curve, other), b(curve, other);
    uint8_t h[32], sig[64];
    for (int i = 0; i < 32; ++i) h[i] = static_cast<uint8_t>(0x5b + 7 * i);
    LCuPoint shared;
    std::vector<double> t[3];
    int bad = 0;
    for (int i = 0; i < rounds; ++i) {
        t[0].push_back(tavel_bench::micros([&] { bad |= Tavel_LR34_10_2001_sign(&a.c, h, sig); }));
        t[1].push_back(tavel_bench::micros([&] { bad |= Tavel_LR34_10_2001_verify(&a.c, h, sig); }));
        t[2].push_back(tavel_bench::micros([&] { bad |= Tavel_LR34_10_2001_gen_mutual_key(&a.c, &b.pub, &shared); }));
    }
    const char *names[3] = {"sign", "verify", "key agreement"};
    for (int k = 0; k < 3; ++k) {
        std::sort(t[k].begin(), t[k].end());
        const double best = t[k].front(), median = t[k][t[k].size() / 2];
        std::printf("%s: best %.1f us, median %.1f us (%.0f per second)\n", names[k], best, median,
                    1e6 / best);
    }
    if (bad != 0) {
        std::fprintf(stderr, "a call failed\n");
        return 1;
    }
    return 0;
}
