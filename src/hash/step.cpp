// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The GOST R 34.11-94 step function: the portable form, and the choice of
// the AVX2 or SSE2 form (step_avx2.cpp, step_sse2.cpp) where the processor
// has it.
#include "../frame/cpu.hpp"
#include "step_impl.hpp"

namespace tavel::hash {

TAVEL_HASH_FORMS(portable)

namespace {

// The widest form the processor runs.
#if defined(TAVEL_HASH_X86)
template <class F>
F choose(F avx2, F sse2, F portable) noexcept {
    if (cpu::has(cpu::kAvx2)) return avx2;
    if (cpu::has(cpu::kSse2)) return sse2;
    return portable;
}
#define TAVEL_HASH_CHOOSE(name) choose(name##_avx2, name##_sse2, name##_portable)
#else
#define TAVEL_HASH_CHOOSE(name) name##_portable
#endif

}  // namespace

void R34_11_1994_step(const uint32_t *T, uint32_t H[8], const uint8_t *M) noexcept {
    TAVEL_HASH_CHOOSE(step)(T, H, M);
}

void step_rotated(const rotated_tables &w, uint32_t H[8], const uint8_t *M) noexcept {
    TAVEL_HASH_CHOOSE(step_rotated)(w, H, M);
}

void step_wide(const wide_tables &w, uint32_t H[8], const uint8_t *M) noexcept {
    TAVEL_HASH_CHOOSE(step_wide)(w, H, M);
}

void run_wide(const wide_tables &w, uint32_t H[8], uint32_t sum[8], const uint8_t *p,
              std::size_t n) noexcept {
    TAVEL_HASH_CHOOSE(run_wide)(w, H, sum, p, n);
}

void make_rotated_tables(const uint32_t *T, rotated_tables &w) noexcept {
    for (std::size_t i = 0; i < 1024; ++i) w.r[i] = cipher::rotl11(T[i]);
}

uint32_t R34_11_1994_add(int n, uint8_t *acc, const uint8_t *x) noexcept {
    uint32_t c = 0;
    for (int j = 0; j < n; ++j) {
        const uint32_t t = static_cast<uint32_t>(acc[j]) + x[j] + c;
        acc[j] = static_cast<uint8_t>(t);
        c = t >> 8;
    }
    return c;
}

}  // namespace tavel::hash
