// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Inversions of the built-in curve: field inverse by division steps
// (constant and variable time) beside the Fermat power, and the inverse
// modulo the group order. Each iteration inverts the previous result plus
// one, so the inputs change and the calls form a dependent chain.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sign2001/field/field256.hpp"
#include "sign2001/fast/fixed_base.hpp"
#include "sign2001/inverse/inverse.hpp"

namespace {

using namespace tavel::sign2001;

Fe start() {
    Fe r;
    uint64_t s = 12345;
    for (int i = 0; i < kLimbs; ++i) {
        s = s * 6364136223846793005u + 1442695040888963407u;
        r.v[i] = static_cast<limb>(s >> 7);
    }
    r.v[kLimbs - 1] &= ~(limb{1} << (kLimbBits - 1));  // below p and q
    return r;
}

template <class F>
void chain(benchmark::State &st, F f) {
    Fe a = start();
    for (auto _ : st) {
        a = f(a);
        a.v[0] |= 1;  // never zero
        benchmark::DoNotOptimize(a);
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_FieldInverse_Fermat(benchmark::State &st) {
    static constexpr uint32_t e[8] = {0x80000000u, 0, 0, 0, 0, 0, 0, 0x0000042fu};
    chain(st, [](const Fe &a) { return fe_pow(GostPlain{}, a, e); });
}
BENCHMARK(BM_FieldInverse_Fermat);

void BM_FieldInverse_ConstantTime(benchmark::State &st) {
    chain(st, [](const Fe &a) { return fe_inv(GostPlain{}, a); });
}
BENCHMARK(BM_FieldInverse_ConstantTime);

void BM_FieldInverse_Montgomery(benchmark::State &st) {
    chain(st, [](const Fe &a) { return fe_inv(ModGost{}, a); });
}
BENCHMARK(BM_FieldInverse_Montgomery);

void BM_FieldInverse_VariableTime(benchmark::State &st) {
    chain(st, [](const Fe &a) { return fe_inv_vartime(a); });
}
BENCHMARK(BM_FieldInverse_VariableTime);

void BM_InverseModQ(benchmark::State &st) {
    chain(st, [](const Fe &a) {
        uint32_t w[8], v[8];
        fe_store(w, a);
        inv_mod_q(w, v);
        return fe_load(v);
    });
}
BENCHMARK(BM_InverseModQ);

}  // namespace
