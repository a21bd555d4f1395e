// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The GOST 28147-89 block transformation on host-order words.
//
// A block is (N1, N2) = (word 0, word 1); the rounds follow the one schedule
// of schedule.hpp. The lane template runs N independent blocks through the
// same rounds in lockstep, which hides the latency of the table lookups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../frame/cpu.hpp"
#include "chain_round.hpp"
#include "schedule.hpp"
#include "tavel.h"

namespace tavel::cipher {

inline uint32_t rotl11(uint32_t x) noexcept { return (x << 11) | (x >> 21); }

// f(x) = ROTL11(S(x)) over the four 256-word tables T.
// The tables are addressed as rows so that each lookup is one load with a
// constant displacement.
inline uint32_t round_f(const uint32_t *T, uint32_t x) noexcept {
    const auto *L = reinterpret_cast<const uint32_t(*)[256]>(T);
    // Two XOR levels instead of a chain of three: shorter latency per round.
    const uint32_t hi = L[0][x >> 24] ^ L[1][(x >> 16) & 0xff];
    const uint32_t lo = L[2][(x >> 8) & 0xff] ^ L[3][x & 0xff];
    return rotl11(hi ^ lo);
}

// The round function of the byte tables as a callable.
struct TableRound {
    const uint32_t *T;
    TAVEL_FORCE_INLINE uint32_t operator()(uint32_t x) const noexcept { return round_f(T, x); }
};

// Key word i, read from k when a round needs it. The pointer is made opaque
// each time, so the compiler cannot load the eight words up front and spill
// some into the frame, where they would outlive the call (callers wipe their
// key buffers, not the kernels' frames). The loads hit L1.
TAVEL_FORCE_INLINE uint32_t key_word(const uint32_t *&k, std::size_t i) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(k));
#endif
    return k[i];
}

// Whether chain_round's bextr form runs here.
inline bool chain_bextr() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return cpu::has(cpu::kBmi1);
#else
    return false;
#endif
}

// Calls body(std::bool_constant<chain_bextr()>{}): a chain's loop compiled
// once per form.
template <class Body>
TAVEL_FORCE_INLINE void with_chain_form(Body &&body) noexcept {
    if (chain_bextr())
        body(std::true_type{});
    else
        body(std::false_type{});
}

// chain_rounds with side work: side.step2() after every second round, so
// that independent rounds of the side's own run in the latency of the chain.
template <const KeyOrder &Order, std::size_t Count, bool Rotated, bool Bextr, class Side>
TAVEL_FORCE_INLINE void chain_rounds_beside(const uint32_t *T, const uint32_t k[8], uint32_t &a,
                                            uint32_t &b, Side &side) noexcept {
    const uint32_t *kp = k;  // see key_word
    run_rounds<Order, Count>([&](auto r) TAVEL_LAMBDA_INLINE {
        using R = decltype(r);
        if constexpr (R::into_b)
            chain_round<Rotated, Bextr>(T, b, a, key_word(kp, R::key));
        else
            chain_round<Rotated, Bextr>(T, a, b, key_word(kp, R::key));
        if constexpr (R::index % 2 == 1) side.step2();
    });
}

// No side work.
struct no_side {
    void step2() noexcept {}
};

// One chain of rounds (a single block): b ^= f(a + K) and a ^= f(b + K) in
// turn over the first Count rounds of Order.
template <const KeyOrder &Order, std::size_t Count, bool Rotated, bool Bextr>
TAVEL_FORCE_INLINE void chain_rounds(const uint32_t *T, const uint32_t k[8], uint32_t &a,
                                     uint32_t &b) noexcept {
    no_side none;
    chain_rounds_beside<Order, Count, Rotated, Bextr>(T, k, a, b, none);
}

// Four independent chains through the 32-round encryption: blocks
// (N1, N2) = (x[2j], x[2j+1]) in place.
template <bool Rotated, bool Bextr>
TAVEL_FORCE_INLINE void chain_encrypt4(const uint32_t *T, const uint32_t k[8],
                                       uint32_t x[8]) noexcept {
    chain_lanes4 l{x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]};
    const uint32_t *kp = k;  // see key_word
    loop_rounds<kEncryptOrder>([&](auto r) TAVEL_LAMBDA_INLINE {
        using R = decltype(r);
        l.round<R::into_b, Rotated, Bextr>(T, key_word(kp, R::key));
    });
    l.store_encrypted(x);
}

// Forms the plain key K_i = masked_i + mask_i in k.
inline void unmask_key(const masked_key *mk, uint32_t k[8]) noexcept {
    for (int i = 0; i < 8; ++i) k[i] = mk->masked[i] + mk->mask[i];
}

// Keeps x in a general register: the lanes of the table rounds are scalar
// code that the optimiser must not turn into vector code (its lookups would
// then go through element extractions).
#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_IN_GPR(x) __asm__("" : "+r"(x))
#else
#define TAVEL_IN_GPR(x) ((void)0)
#endif

// N blocks through the first Count rounds of Order under one key, in
// lockstep: a[j] = N1, b[j] = N2 of lane j. f is the round function.
template <const KeyOrder &Order, std::size_t Count, std::size_t N, class F>
TAVEL_FORCE_INLINE void lanes_rounds(const F &f, const uint32_t k[8], uint32_t a[N],
                                     uint32_t b[N]) noexcept {
    const uint32_t *kp = k;  // see key_word
    loop_rounds<Order, Count>([&](auto r) TAVEL_LAMBDA_INLINE {
        using R = decltype(r);
        for (std::size_t j = 0; j < N; ++j) {
            uint32_t &dst = R::into_b ? b[j] : a[j];
            uint32_t y = f((R::into_b ? a[j] : b[j]) + key_word(kp, R::key));
            // One lane (a chain) is never vectorised: there the XOR into the
            // other half may be merged with the lookups.
            if constexpr (N > 1) TAVEL_IN_GPR(y);
            dst ^= y;
        }
    });
}

// The 32-round encryption and decryption of N lanes; result (N1, N2) = (b, a).
template <std::size_t N, class F = TableRound>
TAVEL_FORCE_INLINE void encrypt_lanes(const F &f, const uint32_t k[8], uint32_t a[N],
                                      uint32_t b[N]) noexcept {
    lanes_rounds<kEncryptOrder, 32, N>(f, k, a, b);
}
template <std::size_t N, class F = TableRound>
TAVEL_FORCE_INLINE void decrypt_lanes(const F &f, const uint32_t k[8], uint32_t a[N],
                                      uint32_t b[N]) noexcept {
    lanes_rounds<kDecryptOrder, 32, N>(f, k, a, b);
}

// One block, plain key: out = E(in). in and out may be the same.
void encrypt_block(const uint32_t *T, const uint32_t k[8], const uint32_t in[2],
                   uint32_t out[2]) noexcept;
// One block, plain key: out = D(in).
void decrypt_block(const uint32_t *T, const uint32_t k[8], const uint32_t in[2],
                   uint32_t out[2]) noexcept;
// The 16-round MAC cycle: state = cycle(state ^ data).
void mac_step(const uint32_t *T, const uint32_t k[8], uint32_t state[2],
              const uint32_t data[2]) noexcept;

// nblocks blocks of two host words, independently (simple replacement),
// interleaved internally, with the widest kernel the processor has for long
// runs. in and out may be the same array.
void encrypt_blocks(const uint32_t *T, const uint32_t k[8], const uint32_t *in, uint32_t *out,
                    std::size_t nblocks) noexcept;
void decrypt_blocks(const uint32_t *T, const uint32_t k[8], const uint32_t *in, uint32_t *out,
                    std::size_t nblocks) noexcept;

// The same with the portable kernels only (the reference of the vector ones).
void encrypt_blocks_portable(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                             uint32_t *out, std::size_t nblocks) noexcept;
void decrypt_blocks_portable(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                             uint32_t *out, std::size_t nblocks) noexcept;

// The masked-key forms: the key words are summed into locals for the call
// and wiped before return; the masked key itself is only read.
void encrypt_masked(const uint32_t *T, const masked_key *mk, const uint32_t in[2],
                    uint32_t out[2]) noexcept;
void decrypt_masked(const uint32_t *T, const masked_key *mk, const uint32_t in[2],
                    uint32_t out[2]) noexcept;
void mac_step_masked(const uint32_t *T, const masked_key *mk, uint32_t state[2],
                     const uint32_t data[2]) noexcept;

}  // namespace tavel::cipher
