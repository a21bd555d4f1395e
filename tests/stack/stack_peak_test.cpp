// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Peak stack of every exported function, on its deepest paths (long data,
// the largest parameter sizes, the self tests): each call runs on a thread of
// its own whose stack below the current frame is painted first; the depth is
// the distance down to the lowest byte the call overwrote. Every function
// must stay within 16 KiB (leaving most of a 64 KiB 32-bit Windows thread
// stack to its caller) in the optimised builds of every target.
#define TAVEL_DECLARE_HTON  // the library's own htonl and htons
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "cipher/sbox.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

#if defined(__GNUC__) || defined(__clang__)
#define STACK_NOINLINE __attribute__((noinline))
#define STACK_NO_ASAN __attribute__((no_sanitize_address))
#else
#define STACK_NOINLINE
#define STACK_NO_ASAN
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define STACK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STACK_INSTRUMENTED 1
#endif
#endif

#if defined(STACK_INSTRUMENTED)
// The sanitizer's redzones and unoptimised vector code make frames several
// times larger: there the bound only catches a runaway frame or recursion.
constexpr std::size_t kLimit = 128 * 1024;
constexpr std::size_t kPainted = 192 * 1024;
#else
constexpr std::size_t kLimit = 16 * 1024;
constexpr std::size_t kPainted = 96 * 1024;  // painted below the probe's frame
#endif
constexpr std::size_t kGap = 512;  // left alone just below the probe's frame
constexpr std::size_t kThreadStack = 1024 * 1024;
constexpr unsigned char kPaint = 0x5a;

struct Probe {
    const std::function<void()> *fn;
    std::size_t depth = 0;
};

// The paint goes from the top down, a byte at a time, so that a stack that is
// committed on demand grows through its guard page as it would for a call.
STACK_NOINLINE STACK_NO_ASAN void paint(uintptr_t top) {
    for (uintptr_t a = top - kGap; a > top - kGap - kPainted; --a)
        *reinterpret_cast<volatile unsigned char *>(a - 1) = kPaint;
}

STACK_NOINLINE STACK_NO_ASAN std::size_t lowest_written(uintptr_t top) {
    uintptr_t a = top - kGap - kPainted;
    while (a < top - kGap && *reinterpret_cast<volatile unsigned char *>(a) == kPaint) ++a;
    return static_cast<std::size_t>(top - a);
}

STACK_NOINLINE void probe_run(Probe *p) {
    // The frame's own address: a local's could lie on a sanitizer's side stack.
    const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    paint(top);
    (*p->fn)();
    p->depth = lowest_written(top);
}

#if defined(_WIN32)
DWORD WINAPI probe_thread(void *arg) {
    probe_run(static_cast<Probe *>(arg));
    return 0;
}
#else
void *probe_thread(void *arg) {
    probe_run(static_cast<Probe *>(arg));
    return nullptr;
}
#endif

// Bytes of stack below the caller's frame that fn wrote.
std::size_t depth_of(const std::function<void()> &fn) {
    Probe p{&fn};
#if defined(_WIN32)
    // The size is the thread's committed stack.
    HANDLE t = CreateThread(nullptr, kThreadStack, probe_thread, &p, 0, nullptr);
    if (t == nullptr) return SIZE_MAX;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
#else
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kThreadStack);
    pthread_t t;
    const int st = pthread_create(&t, &attr, probe_thread, &p);
    pthread_attr_destroy(&attr);
    if (st != 0) return SIZE_MAX;
    pthread_join(t, nullptr);
#endif
    return p.depth;
}

// The exported names, from the module definition.
std::set<std::string> exported_names() {
    std::ifstream def(std::string(TAVEL_TEST_VECTORS) + "/../../exports/tavel.def");
    std::set<std::string> names;
    std::string word, line;
    while (std::getline(def, line)) {
        const auto at = line.find(" @");
        if (at == std::string::npos) continue;
        const auto start = line.find_first_not_of(' ');
        names.insert(line.substr(start, at - start));
    }
    return names;
}

using Bytes = std::vector<uint8_t>;

// The peak of each exported function over the cases below.
struct Peaks {
    std::map<std::string, std::size_t> peak;
    void measure(const char *name, const std::function<void()> &fn) {
        const std::size_t d = depth_of(fn);
        std::size_t &p = peak[name];
        if (d > p) p = d;
    }
};

// GOST2001-CryptoPro-A, set through the parameters' general path.
void set_cryptopro_a(LR34_10_2001_ctx *c, Random_ctx *rng) {
    using tavel::test::from_hex;
    const Bytes p = from_hex("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97");
    const Bytes a = from_hex("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94");
    const Bytes b = from_hex("00000000000000000000000000000000000000000000000000000000000000a6");
    const Bytes q = from_hex("ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893");
    const Bytes gy = from_hex("8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14");
    LCuPoint g{};
    g.X[7] = 0x01000000u;  // x = 1, big-endian bytes
    std::memcpy(g.Y, gy.data(), 32);
    Tavel_LR34_10_2001_clear(c);
    ASSERT_EQ(Tavel_LR34_10_2001_set_parms(c, rng, p.data(), 32, q.data(), 32, a.data(),
                                           b.data(), &g),
              TAVEL_OK);
}

void frame_and_random(Peaks &m) {
    Random_ctx fresh{};
    Bytes out(4096);
    m.measure("htonl", [] { (void)htonl(0x01020304u); });
    m.measure("htons", [] { (void)htons(0x0102u); });
    m.measure("rdtick", [] { (void)rdtick(); });
    m.measure("Tavel_ForceRandom_", [&] { Tavel_ForceRandom_(&fresh, 1, 2, 3, 4, 5, 6, 7, 8, 0); });
    fresh = Random_ctx{};  // seeds itself on the first draw
    m.measure("Tavel_Random_Fill", [&] { Tavel_Random_Fill(&fresh, out.data(), 4096); });
    fresh = Random_ctx{};
    m.measure("Tavel_FillByRandom_",
              [&] { Tavel_FillByRandom_(&fresh, out.data(), 4096); });
    fresh = Random_ctx{};
    m.measure("Tavel_Gen_SecretKey_", [&] { Tavel_Gen_SecretKey_(&fresh, out.data(), 16); });
    m.measure("Tavel_TestCryptoFunctions_", [] { Tavel_TestCryptoFunctions_(); });
    for (int32_t size : {64, 128, 256})
        m.measure("Tavel_TestSignFunctions_", [=] { Tavel_TestSignFunctions_(size); });
}

// Every cipher and hash call on short, medium and long data (the long ones
// take the vector kernels and the wide tables).
void cipher_and_hash(Peaks &m) {
    G28147_1989_sbox sbox;
    std::memcpy(&sbox, &tavel::cipher::default_sbox, sizeof sbox);
    Random_ctx rng = tavel::test::forced_rng();
    Bytes key(32, 0x3c), iv(8, 0x11), data(65536 + 16, 0x77), out(data.size()), mac(8);
    uint32_t k[8] = {1, 2, 3, 4, 5, 6, 7, 8}, blk[2] = {9, 10};
    m.measure("Tavel__GOSTE_", [&] { Tavel__GOSTE_(&sbox.lookup[0][0], k, blk, blk); });

    const int32_t lengths[] = {1, 7, 64, 1000, 65536 + 7};
    G28147_1989_block_ctx b;
    Tavel_G28147_1989_block_clear(&b);
    m.measure("Tavel_G28147_1989_block_init",
              [&] { Tavel_G28147_1989_block_init(&b, &sbox, &rng, key.data()); });
    for (int32_t n : lengths) {
        const int32_t blocks = (n + 7) / 8;
        m.measure("Tavel_G28147_1989_block_encrypt",
                  [&] { Tavel_G28147_1989_block_encrypt(&b, data.data(), out.data(), blocks); });
        m.measure("Tavel_G28147_1989_block_decrypt",
                  [&] { Tavel_G28147_1989_block_decrypt(&b, data.data(), out.data(), blocks); });
    }
    m.measure("Tavel_G28147_1989_block_clear", [&] { Tavel_G28147_1989_block_clear(&b); });

    G28147_1989_gamma_ctx g;
    Tavel_G28147_1989_gamma_clear(&g);
    m.measure("Tavel_G28147_1989_gamma_init",
              [&] { Tavel_G28147_1989_gamma_init(&g, &sbox, &rng, key.data(), iv.data()); });
    for (int32_t n : lengths)
        m.measure("Tavel_G28147_1989_gamma_crypt",
                  [&] { Tavel_G28147_1989_gamma_crypt(&g, data.data(), out.data(), n); });
    m.measure("Tavel_G28147_1989_gamma_clear", [&] { Tavel_G28147_1989_gamma_clear(&g); });

    G28147_1989_gamma_ofb_ctx o;
    Tavel_G28147_1989_gamma_ofb_clear(&o);
    m.measure("Tavel_G28147_1989_gamma_ofb_init",
              [&] { Tavel_G28147_1989_gamma_ofb_init(&o, &sbox, &rng, key.data(), iv.data()); });
    for (int32_t n : lengths) {
        m.measure("Tavel_G28147_1989_gamma_ofb_encrypt",
                  [&] { Tavel_G28147_1989_gamma_ofb_encrypt(&o, data.data(), out.data(), n); });
        m.measure("Tavel_G28147_1989_gamma_ofb_decrypt",
                  [&] { Tavel_G28147_1989_gamma_ofb_decrypt(&o, data.data(), out.data(), n); });
    }
    m.measure("Tavel_G28147_1989_gamma_ofb_clear", [&] { Tavel_G28147_1989_gamma_ofb_clear(&o); });

    G28147_1989_mac_ctx c;
    Tavel_G28147_1989_mac_clear(&c);
    m.measure("Tavel_G28147_1989_mac_init",
              [&] { Tavel_G28147_1989_mac_init(&c, &sbox, &rng, key.data(), iv.data()); });
    for (int32_t n : lengths)
        m.measure("Tavel_G28147_1989_mac_update",
                  [&] { Tavel_G28147_1989_mac_update(&c, data.data(), n); });
    m.measure("Tavel_G28147_1989_mac_final", [&] { Tavel_G28147_1989_mac_final(&c, mac.data()); });
    m.measure("Tavel_G28147_1989_mac_clear", [&] { Tavel_G28147_1989_mac_clear(&c); });

    const std::string file = testing::TempDir() + "tavel_stack_peak.bin";
    {
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char *>(data.data()),
                static_cast<std::streamsize>(data.size()));
    }
    m.measure("Tavel_G28147_1989_mac_file_const",
              [&] { EXPECT_EQ(Tavel_G28147_1989_mac_file_const(file.c_str(), mac.data()), 0); });
    std::remove(file.c_str());

    // The hash under the built-in box (precomputed tables) and under another
    // one (the round tables of long updates built in the call's frame).
    for (int other = 0; other < 2; ++other) {
        if (other != 0) std::swap(sbox.rows[0][0], sbox.rows[0][1]);
        R34_11_1994_ctx h;
        Tavel_R34_11_1994_clear(&h);
        m.measure("Tavel_R34_11_1994_init",
                  [&] { Tavel_R34_11_1994_init(&h, &sbox, &rng, nullptr); });
        for (int32_t n : lengths)
            m.measure("Tavel_R34_11_1994_update",
                      [&] { Tavel_R34_11_1994_update(&h, data.data(), n); });
        m.measure("Tavel_R34_11_1994_final", [&] { Tavel_R34_11_1994_final(&h, out.data()); });
        m.measure("Tavel_R34_11_1994_clear", [&] { Tavel_R34_11_1994_clear(&h); });
    }
}

void sign94(Peaks &m) {
    for (int32_t p_len : {64, 128}) {
        Random_ctx rng = tavel::test::forced_rng();
        LR34_10_1994_ctx c;
        Bytes p(256), q(32), a(256), x(32), y(256), hash(32, 0x42), sig(64);
        int32_t p_len_out = 0, q_len_out = 0, len = 0;
        uint32_t buf[24] = {};
        Tavel_LR34_10_1994_clear(&c);
        m.measure("Tavel_LR34_10_1994_set_parms", [&] {
            Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, p_len, nullptr, 0, nullptr);
        });
        m.measure("Tavel_LR34_10_1994_get_parms", [&] {
            Tavel_LR34_10_1994_get_parms(&c, p.data(), &p_len_out, q.data(), &q_len_out, a.data());
        });
        m.measure("Tavel_LR34_10_1994_gen_secret_key", [&] { Tavel_LR34_10_1994_gen_secret_key(&c); });
        m.measure("Tavel_LR34_10_1994_gen_public_key", [&] { Tavel_LR34_10_1994_gen_public_key(&c); });
        m.measure("Tavel_LR34_10_1994_get_secret_key",
                  [&] { Tavel_LR34_10_1994_get_secret_key(&c, x.data(), &len); });
        m.measure("Tavel_LR34_10_1994_get_public_key",
                  [&] { Tavel_LR34_10_1994_get_public_key(&c, y.data(), &len); });
        m.measure("Tavel_LR34_10_1994_sign", [&] { Tavel_LR34_10_1994_sign(&c, hash.data(), sig.data()); });
        m.measure("Tavel_LR34_10_1994_verify",
                  [&] { EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, hash.data(), sig.data()), 0); });
        m.measure("Tavel_LSign", [&] { Tavel_LSign(&c, buf); });
        m.measure("Tavel_LCheck", [&] { Tavel_LCheck(&c, buf); });
        m.measure("Tavel_LR34_10_1994_clear_secret_key",
                  [&] { Tavel_LR34_10_1994_clear_secret_key(&c); });
        m.measure("Tavel_LR34_10_1994_clear_public_key",
                  [&] { Tavel_LR34_10_1994_clear_public_key(&c); });
        m.measure("Tavel_LR34_10_1994_set_secret_key",
                  [&] { Tavel_LR34_10_1994_set_secret_key(&c, x.data()); });
        m.measure("Tavel_LR34_10_1994_set_public_key",
                  [&] { Tavel_LR34_10_1994_set_public_key(&c, y.data()); });
        m.measure("Tavel_LR34_10_1994_clear", [&] { Tavel_LR34_10_1994_clear(&c); });
    }
    for (int32_t p_len : {64, 128, 256}) {
        Random_ctx rng = tavel::test::forced_rng();
        LDH_PKA_ctx a, b;
        Bytes p(256), g(256), x(256), ya(256), yb(256), k(256);
        int32_t len = 0;
        Tavel_LDH_PKA_clear(&a);
        Tavel_LDH_PKA_clear(&b);
        Tavel_LDH_PKA_set_parms(&b, &rng, nullptr, p_len, nullptr);
        Tavel_LDH_PKA_gen_secret_key(&b);
        Tavel_LDH_PKA_gen_public_key(&b);
        Tavel_LDH_PKA_get_public_key(&b, yb.data(), &len);
        m.measure("Tavel_LDH_PKA_set_parms",
                  [&] { Tavel_LDH_PKA_set_parms(&a, &rng, nullptr, p_len, nullptr); });
        m.measure("Tavel_LDH_PKA_get_parms", [&] { Tavel_LDH_PKA_get_parms(&a, p.data(), &len, g.data()); });
        m.measure("Tavel_LDH_PKA_gen_secret_key", [&] { Tavel_LDH_PKA_gen_secret_key(&a); });
        m.measure("Tavel_LDH_PKA_gen_public_key", [&] { Tavel_LDH_PKA_gen_public_key(&a); });
        m.measure("Tavel_LDH_PKA_get_secret_key",
                  [&] { Tavel_LDH_PKA_get_secret_key(&a, x.data(), &len); });
        m.measure("Tavel_LDH_PKA_get_public_key",
                  [&] { Tavel_LDH_PKA_get_public_key(&a, ya.data(), &len); });
        m.measure("Tavel_LDH_PKA_gen_mutual_key", [&] {
            EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&a, yb.data(), k.data()), 0);
        });
        m.measure("Tavel_LDH_PKA_clear_secret_key", [&] { Tavel_LDH_PKA_clear_secret_key(&a); });
        m.measure("Tavel_LDH_PKA_clear_public_key", [&] { Tavel_LDH_PKA_clear_public_key(&a); });
        m.measure("Tavel_LDH_PKA_set_secret_key", [&] { Tavel_LDH_PKA_set_secret_key(&a, x.data()); });
        m.measure("Tavel_LDH_PKA_clear", [&] { Tavel_LDH_PKA_clear(&a); });
    }
}

void sign2001(Peaks &m) {
    for (bool custom : {false, true}) {
        Random_ctx rng = tavel::test::forced_rng();
        LR34_10_2001_ctx c, peer;
        Bytes p(32), q(32), a(32), b(32), x(32), hash(32, 0x42), sig(64);
        int32_t p_len = 0, q_len = 0, len = 0;
        LCuPoint base{}, y{}, shared{}, pt{}, other{};
        const uint32_t k[8] = {0x12345678u, 0x9abcdef0u, 3, 4, 5, 6, 7, 0x01020304u};
        Tavel_LR34_10_2001_clear(&c);
        if (custom) {
            set_cryptopro_a(&peer, &rng);
            m.measure("Tavel_LR34_10_2001_set_parms", [&] { set_cryptopro_a(&c, &rng); });
        } else {
            Tavel_LR34_10_2001_clear(&peer);
            Tavel_LR34_10_2001_set_parms(&peer, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr,
                                         nullptr);
            m.measure("Tavel_LR34_10_2001_set_parms", [&] {
                Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr,
                                             nullptr);
            });
        }
        Tavel_LR34_10_2001_gen_secret_key(&peer);
        Tavel_LR34_10_2001_gen_public_key(&peer);
        LCuPoint peer_y{};
        Tavel_LR34_10_2001_get_public_key(&peer, &peer_y, &len);
        m.measure("Tavel_LR34_10_2001_get_parms", [&] {
            Tavel_LR34_10_2001_get_parms(&c, p.data(), &p_len, q.data(), &q_len, a.data(), b.data(),
                                         &base);
        });
        m.measure("Tavel_LR34_10_2001_gen_secret_key", [&] { Tavel_LR34_10_2001_gen_secret_key(&c); });
        m.measure("Tavel_LR34_10_2001_gen_public_key", [&] { Tavel_LR34_10_2001_gen_public_key(&c); });
        m.measure("Tavel_LR34_10_2001_get_secret_key",
                  [&] { Tavel_LR34_10_2001_get_secret_key(&c, x.data(), &len); });
        m.measure("Tavel_LR34_10_2001_get_public_key",
                  [&] { Tavel_LR34_10_2001_get_public_key(&c, &y, &len); });
        m.measure("Tavel_LR34_10_2001_sign", [&] { Tavel_LR34_10_2001_sign(&c, hash.data(), sig.data()); });
        m.measure("Tavel_LR34_10_2001_verify",
                  [&] { EXPECT_EQ(Tavel_LR34_10_2001_verify(&c, hash.data(), sig.data()), 0); });
        m.measure("Tavel_LR34_10_2001_gen_mutual_key",
                  [&] { Tavel_LR34_10_2001_gen_mutual_key(&c, &peer_y, &shared); });
        m.measure("Tavel_LCuPower", [&] { Tavel_LCuPower(&c.base, k, &pt, &c); });
        other = pt;
        m.measure("Tavel_LCuDub", [&] { Tavel_LCuDub(&c, &pt); });
        m.measure("Tavel_LCuAdd", [&] { Tavel_LCuAdd(&c, &pt, &other); });
        m.measure("Tavel_LMontToInt", [&] { Tavel_LMontToInt(&c, &pt); });
        m.measure("Tavel_LIntToMont", [&] { Tavel_LIntToMont(&c, &pt); });
        m.measure("Tavel_LR34_10_2001_clear_secret_key",
                  [&] { Tavel_LR34_10_2001_clear_secret_key(&c); });
        m.measure("Tavel_LR34_10_2001_clear_public_key",
                  [&] { Tavel_LR34_10_2001_clear_public_key(&c); });
        m.measure("Tavel_LR34_10_2001_set_secret_key",
                  [&] { Tavel_LR34_10_2001_set_secret_key(&c, x.data()); });
        m.measure("Tavel_LR34_10_2001_set_public_key",
                  [&] { Tavel_LR34_10_2001_set_public_key(&c, &y); });
        m.measure("Tavel_LR34_10_2001_clear", [&] { Tavel_LR34_10_2001_clear(&c); });
    }
}

TEST(StackPeak, ProbeSeesWhatACallWrites) {
    // alloca: a sanitizer keeps it on the thread's stack.
    const std::size_t large = depth_of([] {
        auto *b = static_cast<volatile unsigned char *>(__builtin_alloca(8192));
        for (int i = 0; i < 8192; ++i) b[i] = 0;
    });
    EXPECT_GE(large, 8192u);
    EXPECT_LT(large, 8192u + 2048);
}

TEST(StackPeak, EveryExportedFunctionStaysWithinItsBound) {
    Peaks m;
    frame_and_random(m);
    cipher_and_hash(m);
    sign94(m);
    sign2001(m);
    const std::set<std::string> names = exported_names();
    ASSERT_EQ(names.size(), 75u);
    for (const std::string &n : names) {
        const auto it = m.peak.find(n);
        ASSERT_NE(it, m.peak.end()) << n << " is not measured";
        std::printf("%-40s %6zu\n", n.c_str(), it->second);
        EXPECT_LE(it->second, kLimit) << n;
    }
    EXPECT_EQ(m.peak.size(), names.size()) << "a measured name is not exported";
}

}  // namespace
