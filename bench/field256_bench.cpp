// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The 256-bit field routines (the built-in field in the plain form, the
// fields with their own fold, a run-time Montgomery modulus): each case
// runs 64 operations per iteration, as one dependent chain (latency) or
// as four independent chains (throughput).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sign2001/field/field256.hpp"

namespace {

using namespace tavel::sign2001;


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

// The fields measured: the built-in one in the plain form, the two with
// their own fold, and CryptoPro-C's p in Montgomery form (the run-time kind).
const uint32_t kPrimeC[9] = {0x9b9f605fu, 0x5a858107u, 0xab1ec85eu, 0x6b41c8aau, 0xcf846e86u,
                             0x789051d3u, 0x7998f7b9u, 0x022d759bu, 0x727c176du};
struct Gost {
    static GostPlain m() { return {}; }
};
struct FoldA {
    static ModA m() { return {}; }
};
struct FoldB {
    static ModB m() { return {}; }
};
struct MontC {
    static ModRt m() { return ModRt(kPrimeC); }
};

// The operations, each as r := op(a, b). Keeps the chain's values below p
// where an operation would leave them so (sub of a larger value is reduced:
// the values stay in the field).
#define TAVEL_FIELD_OP(NAME, EXPR)                                                \
    struct NAME {                                                                 \
        template <class M>                                                        \
        static void run(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {   \
            (void)b;                                                              \
            EXPR;                                                                 \
        }                                                                         \
    }
TAVEL_FIELD_OP(Mul, fe_mul(m, r, a, b));
TAVEL_FIELD_OP(Sqr, fe_sqr(m, r, a));
TAVEL_FIELD_OP(Add, fe_add(m, r, a, b));
TAVEL_FIELD_OP(Sub, fe_sub(m, r, a, b));
TAVEL_FIELD_OP(X2, fe_x2(m, r, a));
TAVEL_FIELD_OP(X3, fe_x3(m, r, a));
TAVEL_FIELD_OP(X7, fe_x7(m, r, a));
TAVEL_FIELD_OP(X8, fe_x8(m, r, a));
TAVEL_FIELD_OP(Half, fe_half(m, r, a));
#undef TAVEL_FIELD_OP

template <class F, class Op>
void BM_Field_Latency(benchmark::State &st) {
    const auto m = F::m();
    chain(st, [&](Fe &r, const Fe &a, const Fe &b) { Op::run(m, r, a, b); });
}
template <class F, class Op>
void BM_Field_Throughput(benchmark::State &st) {
    const auto m = F::m();
    lanes(st, [&](Fe &r, const Fe &a, const Fe &b) { Op::run(m, r, a, b); });
}
#define TAVEL_FIELD_CASES(F)                          \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, Mul);    \
    BENCHMARK_TEMPLATE(BM_Field_Throughput, F, Mul); \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, Sqr);    \
    BENCHMARK_TEMPLATE(BM_Field_Throughput, F, Sqr); \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, Add);    \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, Sub);    \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, X2);     \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, X3);     \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, X7);     \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, X8);     \
    BENCHMARK_TEMPLATE(BM_Field_Latency, F, Half)
TAVEL_FIELD_CASES(Gost);
TAVEL_FIELD_CASES(FoldA);
TAVEL_FIELD_CASES(FoldB);
TAVEL_FIELD_CASES(MontC);
#undef TAVEL_FIELD_CASES

}  // namespace
