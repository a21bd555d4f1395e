// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include "core.hpp"

#include "../frame/frame.hpp"
#include "kernels.hpp"

namespace tavel::cipher {


void encrypt_block(const uint32_t *T, const uint32_t k[8], const uint32_t in[2],
                   uint32_t out[2]) noexcept {
    uint32_t a = in[0], b = in[1];
    with_chain_form([&](auto bextr) {
        chain_rounds<kEncryptOrder, 32, false, decltype(bextr)::value>(T, k, a, b);
    });
    out[0] = b;
    out[1] = a;
}

void decrypt_block(const uint32_t *T, const uint32_t k[8], const uint32_t in[2],
                   uint32_t out[2]) noexcept {
    uint32_t a = in[0], b = in[1];
    with_chain_form([&](auto bextr) {
        chain_rounds<kDecryptOrder, 32, false, decltype(bextr)::value>(T, k, a, b);
    });
    out[0] = b;
    out[1] = a;
}

// Sixteen rounds: after an even count the halves are back in place, so the
// result is (a, b).
void mac_step(const uint32_t *T, const uint32_t k[8], uint32_t state[2],
              const uint32_t data[2]) noexcept {
    uint32_t a = state[0] ^ data[0], b = state[1] ^ data[1];
    with_chain_form([&](auto bextr) {
        chain_rounds<kEncryptOrder, kMacRounds, false, decltype(bextr)::value>(T, k, a, b);
    });
    state[0] = a;
    state[1] = b;
}

namespace {

// Lanes per batch: four on 32-bit x86 (eight registers), eight elsewhere.
#if defined(__x86_64__) || defined(__aarch64__) || defined(_M_X64)
constexpr std::size_t kLanes = 8;
#else
constexpr std::size_t kLanes = 4;
#endif

// L blocks starting at block i, in lockstep.
template <std::size_t L, bool Decrypt>
inline void crypt_group(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                        uint32_t *out, std::size_t i) noexcept {
    uint32_t a[L], b[L];
    for (std::size_t j = 0; j < L; ++j) {
        a[j] = in[2 * (i + j)];
        b[j] = in[2 * (i + j) + 1];
    }
    if constexpr (Decrypt)
        decrypt_lanes<L>(TableRound{T}, k, a, b);
    else
        encrypt_lanes<L>(TableRound{T}, k, a, b);
    for (std::size_t j = 0; j < L; ++j) {
        out[2 * (i + j)] = b[j];
        out[2 * (i + j) + 1] = a[j];
    }
}

template <bool Decrypt>
void crypt_portable(const uint32_t *T, const uint32_t k[8], const uint32_t *in, uint32_t *out,
                    std::size_t nblocks) noexcept {
    std::size_t i = 0;
    for (; i + kLanes <= nblocks; i += kLanes) crypt_group<kLanes, Decrypt>(T, k, in, out, i);
    // Short runs (the four blocks of a key mask, say) still go in pairs or fours.
    if constexpr (kLanes > 4) {
        if (i + 4 <= nblocks) {
            crypt_group<4, Decrypt>(T, k, in, out, i);
            i += 4;
        }
    }
    if (i + 2 <= nblocks) {
        crypt_group<2, Decrypt>(T, k, in, out, i);
        i += 2;
    }
    for (; i < nblocks; ++i) {
        if constexpr (Decrypt)
            decrypt_block(T, k, in + 2 * i, out + 2 * i);
        else
            encrypt_block(T, k, in + 2 * i, out + 2 * i);
    }
}

// The vector kernels take whole batches of their width; the rest goes to
// the portable lanes. Out of line, so that the callers can wipe the stack
// the kernels used. Returns which ran: bit 0 the lanes, bit 1 a vector kernel.
template <bool Decrypt>
__attribute__((noinline)) unsigned crypt_blocks(const uint32_t *T, const uint32_t k[8],
                                                const uint32_t *in, uint32_t *out,
                                                std::size_t nblocks) noexcept {
    const std::size_t done = crypt_blocks_vector(T, k, in, out, nblocks, Decrypt);
    const unsigned ran = done != 0 ? 2u : 0u;
    if (done == nblocks) return ran;
    crypt_portable<Decrypt>(T, k, in + 2 * done, out + 2 * done, nblocks - done);
    return ran | 1u;
}

// More than the frames below crypt_blocks take, where key words are
// spilled from registers: the portable lanes about 0.8 KiB (the vector
// kernels: kVectorStack).
constexpr std::size_t kLaneStack = 1024;

void wipe_kernel_stack(unsigned ran) noexcept {
    if (ran & 2u)
        wipe_stack<kVectorStack>();
    else if (ran & 1u)
        wipe_stack<kLaneStack>();
}

}  // namespace

void encrypt_blocks(const uint32_t *T, const uint32_t k[8], const uint32_t *in, uint32_t *out,
                    std::size_t nblocks) noexcept {
    wipe_kernel_stack(crypt_blocks<false>(T, k, in, out, nblocks));
}

void decrypt_blocks(const uint32_t *T, const uint32_t k[8], const uint32_t *in, uint32_t *out,
                    std::size_t nblocks) noexcept {
    wipe_kernel_stack(crypt_blocks<true>(T, k, in, out, nblocks));
}

void encrypt_blocks_portable(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                             uint32_t *out, std::size_t nblocks) noexcept {
    crypt_portable<false>(T, k, in, out, nblocks);
}

void decrypt_blocks_portable(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                             uint32_t *out, std::size_t nblocks) noexcept {
    crypt_portable<true>(T, k, in, out, nblocks);
}

void encrypt_masked(const uint32_t *T, const masked_key *mk, const uint32_t in[2],
                    uint32_t out[2]) noexcept {
    uint32_t k[8];
    unmask_key(mk, k);
    encrypt_block(T, k, in, out);
    wipe(k, sizeof k);
}

void decrypt_masked(const uint32_t *T, const masked_key *mk, const uint32_t in[2],
                    uint32_t out[2]) noexcept {
    uint32_t k[8];
    unmask_key(mk, k);
    decrypt_block(T, k, in, out);
    wipe(k, sizeof k);
}

void mac_step_masked(const uint32_t *T, const masked_key *mk, uint32_t state[2],
                     const uint32_t data[2]) noexcept {
    uint32_t k[8];
    unmask_key(mk, k);
    mac_step(T, k, state, data);
    wipe(k, sizeof k);
}

}  // namespace tavel::cipher

extern "C" TAVEL_API void TAVEL_CALL Tavel__GOSTE_(const uint32_t *lookup, const uint32_t *key,
                                                  const uint32_t *in, uint32_t *out) {
    tavel::cipher::encrypt_block(lookup, key, in, out);
}
