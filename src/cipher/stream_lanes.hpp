// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Round kernels of the stream modes for long calls.
//
// The rotation by 11 of the round function distributes over the XOR of the
// four table words, so tables holding ROTL11 of each entry give the same
// round with one operation less on the critical path:
//   ROTL11(T0[x3] ^ T1[x2] ^ T2[x1] ^ T3[x0]) = R0[x3] ^ R1[x2] ^ R2[x1] ^ R3[x0].
// A call long enough to pay for it (1024 words to rotate) builds such tables
// on its stack, in a function of its own, so that short calls do not reserve
// the room. They hold nothing but the caller's own substitution tables
// in another form, so they are not wiped (the wipe would cost more than
// building them). The kernels keep their lanes in local arrays, so the
// compiler holds them in registers and never reloads the tables' pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../frame/frame.hpp"
#include "core.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_NOINLINE __attribute__((noinline))
#else
#define TAVEL_NOINLINE
#endif

namespace tavel::cipher {

// Calls with at least this many blocks build the rotated tables.
constexpr std::size_t kRotatedTablesFrom = 128;
// Lanes run in lockstep by the batch kernels.
#if defined(__x86_64__) || defined(__aarch64__) || defined(_M_X64)
constexpr std::size_t kStreamLanes = 8;
#else
constexpr std::size_t kStreamLanes = 4;  // eight registers on 32-bit x86
#endif

// R[i] = ROTL11(T[i]) over the four 256-word tables.
inline void rotate_tables(const uint32_t *T, uint32_t *R) noexcept {
    for (std::size_t i = 0; i < 1024; ++i) R[i] = rotl11(T[i]);
}

// Runs body(R) on rotated tables of T, built in a frame of this call's own.
template <class Body>
TAVEL_NOINLINE void with_rotated_tables(const uint32_t *T, Body &&body) noexcept {
    alignas(64) uint32_t R[1024];
    rotate_tables(T, R);
    body(static_cast<const uint32_t *>(R));
}

// The round function of the byte tables (Rotated: of the rotated tables).
template <bool Rotated>
struct StreamRound {
    const uint32_t *T;
    TAVEL_FORCE_INLINE uint32_t operator()(uint32_t x) const noexcept {
        const uint32_t y = T[x >> 24] ^ T[256 + ((x >> 16) & 0xff)] ^
                           T[512 + ((x >> 8) & 0xff)] ^ T[768 + (x & 0xff)];
        if constexpr (Rotated)
            return y;
        else
            return rotl11(y);
    }
};

// N blocks through the 32-round encryption cycle: in (a, b) = (N1, N2),
// out (N1, N2) = (b, a).
// A single block (N = 1) runs as a chain (Bextr: chain_round's form).
template <std::size_t N, bool Rotated, bool Bextr = false>
TAVEL_FORCE_INLINE void stream_encrypt(const uint32_t *T, const uint32_t k[8], uint32_t a[N],
                                       uint32_t b[N]) noexcept {
    if constexpr (N == 1)
        chain_rounds<kEncryptOrder, 32, Rotated, Bextr>(T, k, a[0], b[0]);
    else
        encrypt_lanes<N>(StreamRound<Rotated>{T}, k, a, b);
}

// N gamma blocks (b[j], a[j]) = (N1, N2), as made by stream_encrypt, XORed
// into N big-endian blocks of output. Each input word is read before its
// output word is written, so src may equal dst.
template <std::size_t N>
inline void xor_gamma_lanes(const uint8_t *src, uint8_t *dst, const uint32_t a[N],
                            const uint32_t b[N]) noexcept {
    for (std::size_t j = 0; j < N; ++j) {
        store_be32(dst + 8 * j, load_be32(src + 8 * j) ^ b[j]);
        store_be32(dst + 8 * j + 4, load_be32(src + 8 * j + 4) ^ a[j]);
    }
}

// The 16-round MAC cycle on (a, b) = state ^ data; the result stays (a, b).
template <bool Rotated, bool Bextr>
TAVEL_FORCE_INLINE void stream_mac(const uint32_t *T, const uint32_t k[8], uint32_t &a,
                                   uint32_t &b) noexcept {
    chain_rounds<kEncryptOrder, kMacRounds, Rotated, Bextr>(T, k, a, b);
}

}  // namespace tavel::cipher
