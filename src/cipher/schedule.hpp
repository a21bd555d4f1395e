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

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_FORCE_INLINE inline __attribute__((always_inline))
#else
#define TAVEL_FORCE_INLINE inline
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

}  // namespace tavel::cipher
