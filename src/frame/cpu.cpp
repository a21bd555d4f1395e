// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include "cpu.hpp"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#  include <cpuid.h>
#  define TAVEL_CPU_X86 1
#endif

namespace tavel::cpu {

unsigned feature_word = 0;  // zero-initialised data: no constructor

namespace {

unsigned read_processor() noexcept {
    unsigned f = kKnown;
#if defined(TAVEL_CPU_X86)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
    if ((d & (1u << 26)) != 0) f |= kSse2;
    if ((c & (1u << 9)) != 0) f |= kSsse3;
    // AVX state usable: the system saves XMM and YMM (OSXSAVE, then XCR0).
    bool ymm = false;
    if ((c & (1u << 27)) != 0 && (c & (1u << 28)) != 0) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        ymm = (lo & 6u) == 6u;
    }
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        if (ymm && (b & (1u << 5)) != 0) f |= kAvx2;
        if ((b & (1u << 3)) != 0) f |= kBmi1;
        if ((b & (1u << 8)) != 0) f |= kBmi2;
        if ((b & (1u << 19)) != 0) f |= kAdx;
    }
#endif
    return f;
}

unsigned mask_word = ~0u;  // restrict_to's mask (tests)

}  // namespace

unsigned detect() noexcept {
    const unsigned f = (read_processor() & mask_word) | kKnown;
    feature_word = f;
    return f;
}

void restrict_to(unsigned mask) noexcept {
    mask_word = mask;
    detect();
}

}  // namespace tavel::cpu
