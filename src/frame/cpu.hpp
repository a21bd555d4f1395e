// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The processor features that pick the library's kernels: the one place where
// they are detected. The answer is kept in a plain word, filled on first use
// (nothing runs at load, no lock, no atomic operation): two threads that race
// on the first use both store the same value.
#pragma once

namespace tavel::cpu {

enum Feature : unsigned {
    kKnown = 1u << 0,  // the word has been filled
    kSse2 = 1u << 1,
    kSsse3 = 1u << 2,
    kAvx2 = 1u << 3,   // AVX2 with the YMM state enabled by the system
    kBmi2 = 1u << 4,   // mulx
    kAdx = 1u << 5,    // adcx, adox
    kBmi1 = 1u << 6,   // bextr
};

// The detected features, or those set by restrict_to; 0 before the first use.
extern unsigned feature_word;

// Reads the processor (cpuid, xgetbv) and fills feature_word.
unsigned detect() noexcept;

inline unsigned features() noexcept {
    const unsigned f = feature_word;
    return f != 0 ? f : detect();
}

// Whether every feature of mask is present.
inline bool has(unsigned mask) noexcept { return (features() & mask) == mask; }

// Tests: hides every feature outside mask, so that the portable kernels run
// where faster ones would be chosen; restrict_to(~0u) detects afresh.
void restrict_to(unsigned mask) noexcept;

}  // namespace tavel::cpu
