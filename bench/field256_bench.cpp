// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The 256-bit field routines of the built-in curve in the plain form: each
// case runs 64 operations per iteration, as one dependent chain (latency) or
// as four independent chains (throughput).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sign2001/field/field256.hpp"

namespace {

using namespace tavel::sign2001;

constexpr GostPlain kM{};

Fe start(uint64_t s) {
    Fe r;
    for (int i = 0; i < kLimbs; ++i) {
        s = s * 6364136223846793005u + 1442695040888963407u;
        r.v[i] = static_cast<limb>(s >> 7);
    }
    r.v[kLimbs - 1] &= ~(limb{1} << (kLimbBits - 1));  // below p
    return r;
}

template <class Op>
void chain(benchmark::State &st, Op op) {
    Fe a = start(1), b = start(2);
    for (auto _ : st) {
        for (int i = 0; i < 64; ++i) op(a, a, b);
        benchmark::DoNotOptimize(a);
    }
    st.SetItemsProcessed(st.iterations() * 64);
}

template <class Op>
void lanes(benchmark::State &st, Op op) {
    Fe a[4] = {start(1), start(3), start(5), start(7)}, b = start(2);
    for (auto _ : st) {
        for (int i = 0; i < 16; ++i)
            for (auto &x : a) op(x, x, b);
        benchmark::DoNotOptimize(a);
    }
    st.SetItemsProcessed(st.iterations() * 64);
}

// Keeps the chain's values below p where an operation would leave them so
// (sub of a larger value is reduced: the values stay in the field).
const auto kMul = [](Fe &r, const Fe &a, const Fe &b) { fe_mul(kM, r, a, b); };
const auto kSqr = [](Fe &r, const Fe &a, const Fe &) { fe_sqr(kM, r, a); };
const auto kAdd = [](Fe &r, const Fe &a, const Fe &b) { fe_add(kM, r, a, b); };
const auto kSub = [](Fe &r, const Fe &a, const Fe &b) { fe_sub(kM, r, a, b); };
const auto kX2 = [](Fe &r, const Fe &a, const Fe &) { fe_x2(kM, r, a); };
const auto kX3 = [](Fe &r, const Fe &a, const Fe &) { fe_x3(kM, r, a); };
const auto kX7 = [](Fe &r, const Fe &a, const Fe &) { fe_x7(kM, r, a); };
const auto kX8 = [](Fe &r, const Fe &a, const Fe &) { fe_x8(kM, r, a); };
const auto kHalf = [](Fe &r, const Fe &a, const Fe &) { fe_half(kM, r, a); };

void BM_Field_MulLatency(benchmark::State &st) { chain(st, kMul); }
void BM_Field_MulThroughput(benchmark::State &st) { lanes(st, kMul); }
void BM_Field_SqrLatency(benchmark::State &st) { chain(st, kSqr); }
void BM_Field_SqrThroughput(benchmark::State &st) { lanes(st, kSqr); }
void BM_Field_AddLatency(benchmark::State &st) { chain(st, kAdd); }
void BM_Field_SubLatency(benchmark::State &st) { chain(st, kSub); }
void BM_Field_X2Latency(benchmark::State &st) { chain(st, kX2); }
void BM_Field_X3Latency(benchmark::State &st) { chain(st, kX3); }
void BM_Field_X7Latency(benchmark::State &st) { chain(st, kX7); }
void BM_Field_X8Latency(benchmark::State &st) { chain(st, kX8); }
void BM_Field_HalfLatency(benchmark::State &st) { chain(st, kHalf); }
BENCHMARK(BM_Field_MulLatency);
BENCHMARK(BM_Field_MulThroughput);
BENCHMARK(BM_Field_SqrLatency);
BENCHMARK(BM_Field_SqrThroughput);
BENCHMARK(BM_Field_AddLatency);
BENCHMARK(BM_Field_SubLatency);
BENCHMARK(BM_Field_X2Latency);
BENCHMARK(BM_Field_X3Latency);
BENCHMARK(BM_Field_X7Latency);
BENCHMARK(BM_Field_X8Latency);
BENCHMARK(BM_Field_HalfLatency);

}  // namespace
