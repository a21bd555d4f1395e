// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Stack depth of the exponentiations and of every 34.10-94 and key agreement
// call: each runs on a thread whose stack is painted first, and the depth is
// the painted part it overwrote. Native builds without sanitizers (their
// instrumentation changes the frames).
#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_UNDEFINED__)
#define TAVEL_STACK_TEST 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#undef TAVEL_STACK_TEST
#endif
#endif

#if TAVEL_STACK_TEST
#include <pthread.h>

#include <cstring>
#include <functional>
#include <vector>

#include "bignum/bignum.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

constexpr size_t kLimit = 16 * 1024;
constexpr size_t kStack = 256 * 1024;
constexpr unsigned char kPaint = 0xa5;

struct Run {
    std::function<void()> fn;
    const unsigned char *entry = nullptr;  // near the thread's first frame
};

void *thread_main(void *arg) {
    auto *run = static_cast<Run *>(arg);
    volatile unsigned char here = 0;
    run->entry = const_cast<const unsigned char *>(&here);
    run->fn();
    return nullptr;
}

// Bytes of stack below the thread's first frame that fn wrote.
size_t depth_of(std::function<void()> fn) {
    std::vector<unsigned char> stack(kStack, kPaint);
    Run run{std::move(fn)};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack.data(), stack.size());
    pthread_t t;
    if (pthread_create(&t, &attr, thread_main, &run) != 0) return SIZE_MAX;
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    size_t low = 0;  // the stack grows down: the lowest byte written
    while (low < stack.size() && stack[low] == kPaint) ++low;
    return static_cast<size_t>(run.entry - stack.data()) - low;
}

TEST(StackDepth, PowersAndEveryCallStayWithin16KiB) {
    namespace bn = tavel::bignum;
    std::vector<uint32_t> m(bn::kMaxWords + 1, 0xfffffff1u), b(bn::kMaxWords, 0x12345678u),
        e(bn::kMaxWords, 0x9abcdef1u), d(bn::kMaxWords);
    for (int n : {8, 16, 17, 32, 33, 64}) {
        m[static_cast<size_t>(n)] = bn::LMontConst(m[static_cast<size_t>(n) - 1]);
        EXPECT_LE(depth_of([&] { bn::LPower(b.data(), e.data(), d.data(), 1, m.data(), n); }), kLimit)
            << "LPower " << n;
        EXPECT_LE(depth_of([&] {
                      bn::LPowerPair(b.data(), e.data(), b.data(), e.data(), 8, d.data(), 1, m.data(), n);
                  }),
                  kLimit)
            << "LPowerPair " << n;
    }
    for (int32_t p_len : {64, 128}) {
        Random_ctx rng = tavel::test::forced_rng();
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        std::vector<uint8_t> h(32, 0x42), sig(64);
        EXPECT_LE(depth_of([&] {
                      Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, p_len, nullptr, 0, nullptr);
                      Tavel_LR34_10_1994_gen_secret_key(&c);
                  }),
                  kLimit);
        EXPECT_LE(depth_of([&] { Tavel_LR34_10_1994_gen_public_key(&c); }), kLimit) << p_len;
        EXPECT_LE(depth_of([&] { Tavel_LR34_10_1994_sign(&c, h.data(), sig.data()); }), kLimit) << p_len;
        int st = -1;
        EXPECT_LE(depth_of([&] { st = Tavel_LR34_10_1994_verify(&c, h.data(), sig.data()); }), kLimit)
            << p_len;
        EXPECT_EQ(st, TAVEL_OK);
    }
    for (int32_t p_len : {64, 128, 256}) {
        Random_ctx rng = tavel::test::forced_rng();
        LDH_PKA_ctx a;
        Tavel_LDH_PKA_clear(&a);
        std::vector<uint8_t> y(static_cast<size_t>(p_len)), k(y.size());
        int32_t len;
        EXPECT_LE(depth_of([&] {
                      Tavel_LDH_PKA_set_parms(&a, &rng, nullptr, p_len, nullptr);
                      Tavel_LDH_PKA_gen_secret_key(&a);
                  }),
                  kLimit);
        EXPECT_LE(depth_of([&] { Tavel_LDH_PKA_gen_public_key(&a); }), kLimit) << p_len;
        Tavel_LDH_PKA_get_public_key(&a, y.data(), &len);
        EXPECT_LE(depth_of([&] { Tavel_LDH_PKA_gen_mutual_key(&a, y.data(), k.data()); }), kLimit)
            << p_len;
    }
}

}  // namespace
#endif
