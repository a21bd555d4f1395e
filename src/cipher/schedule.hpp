// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The key schedule of the 32 rounds, written once for every form of the
// cipher (single block, interleaved lanes, vector kernels, the MAC's 16
// rounds, the hash step's four encryptions).
//
// A block is (N1, N2) = (a, b). Round r adds key word order[r] to one half,
// passes it through the round function and XORs the result into the other
// half; the halves alternate, so even rounds do b ^= f(a + K) and odd rounds
// a ^= f(b + K) and no data moves between rounds. After an even number of
// rounds (the MAC's 16) the result is (a, b); after the full 32 rounds the
// last swap is undone by reading the result as (N1, N2) = (b, a).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// TAVEL_LAMBDA_INLINE marks the round bodies given as lambdas: called 32
// times, they would otherwise stay out of line.
#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_FORCE_INLINE inline __attribute__((always_inline))
#define TAVEL_LAMBDA_INLINE __attribute__((always_inline))
#else
#define TAVEL_FORCE_INLINE inline
#define TAVEL_LAMBDA_INLINE
#endif

namespace tavel::cipher {

using KeyOrder = std::array<uint8_t, 32>;

// Encryption: K0..K7 three times, then K7..K0.
inline constexpr KeyOrder kEncryptOrder = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7,
                                           0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
// Decryption: K0..K7, then K7..K0 three times.
inline constexpr KeyOrder kDecryptOrder = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0,
                                           7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};
// The MAC cycle runs the first 16 rounds of the encryption order.
inline constexpr std::size_t kMacRounds = 16;

// Round number `index` of a schedule, as compile-time constants: its key word and
// which half takes the result (true: b ^= f(a + K); false: a ^= f(b + K)).
template <std::size_t Index, std::size_t Key, bool IntoB>
struct Round {
    static constexpr std::size_t index = Index;
    static constexpr std::size_t key = Key;
    static constexpr bool into_b = IntoB;
};

namespace detail {
template <const KeyOrder &Order, class Body, std::size_t... R>
TAVEL_FORCE_INLINE void unroll(Body &body, std::index_sequence<R...>) noexcept {
    (body(Round<R, Order[R], R % 2 == 0>{}), ...);
}
}  // namespace detail

// Calls body(Round<index, key, into_b>{}) for the first Count rounds of Order, fully
// unrolled, so every key index and every half is known when it is compiled.
template <const KeyOrder &Order, std::size_t Count = 32, class Body>
TAVEL_FORCE_INLINE void run_rounds(Body &&body) noexcept {
    static_assert(Count % 2 == 0 && Count <= 32);
    detail::unroll<Order>(body, std::make_index_sequence<Count>{});
}

// Every order above is a run of forward octets (K0..K7) followed by a run of
// backward ones (K7..K0): that is what the looped form below relies on.
constexpr std::size_t forward_octets(const KeyOrder &order, std::size_t count) {
    std::size_t f = 0;
    while (8 * f < count && order[8 * f] == 0) ++f;
    return f;
}
constexpr bool octet_shaped(const KeyOrder &order, std::size_t count) {
    const std::size_t f = forward_octets(order, count);
    for (std::size_t r = 0; r < count; ++r)
        if (order[r] != (r < 8 * f ? r % 8 : 7 - r % 8)) return false;
    return true;
}
static_assert(octet_shaped(kEncryptOrder, 32) && forward_octets(kEncryptOrder, 32) == 3);
static_assert(octet_shaped(kDecryptOrder, 32) && forward_octets(kDecryptOrder, 32) == 1);

namespace detail {
template <bool Forward, class Body, std::size_t... I>
TAVEL_FORCE_INLINE void octet(Body &body, std::index_sequence<I...>) noexcept {
    (body(Round<I, Forward ? I : 7 - I, I % 2 == 0>{}), ...);
}
}  // namespace detail

// The same rounds with each octet unrolled and the octets in a loop: an
// eighth of the code of run_rounds, for the forms that are wide (many lanes
// per round) or called for a few blocks. Round::index is the round's place
// in its octet.
template <const KeyOrder &Order, std::size_t Count = 32, class Body>
TAVEL_FORCE_INLINE void loop_rounds(Body &&body) noexcept {
    static_assert(Count % 8 == 0 && Count <= 32 && octet_shaped(Order, Count));
    constexpr std::size_t forward = forward_octets(Order, Count);
    for (std::size_t o = 0; o < forward; ++o)
        detail::octet<true>(body, std::make_index_sequence<8>{});
    for (std::size_t o = forward; o < Count / 8; ++o)
        detail::octet<false>(body, std::make_index_sequence<8>{});
}

}  // namespace tavel::cipher
