// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The time-stamp counter, the generator's entropy source.
#include "frame.hpp"

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#  include <x86intrin.h>
#elif defined(_WIN32)
#  include <windows.h>
#else
#  include <time.h>
#endif

namespace tavel {

uint32_t read_tick() noexcept {
#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
    return static_cast<uint32_t>(__rdtsc());
#elif defined(_WIN32)
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<uint32_t>(c.QuadPart);
#else
    // No time-stamp counter: the nearest fine-grained free-running counter.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000000000u +
                                 static_cast<uint64_t>(ts.tv_nsec));
#endif
}

}  // namespace tavel

extern "C" TAVEL_API uint32_t TAVEL_CALL rdtick(void) { return tavel::read_tick(); }
