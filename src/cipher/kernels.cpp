// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include "kernels.hpp"

#include "../frame/cpu.hpp"
#include "../frame/frame.hpp"

namespace tavel::cipher {

// Table t serves the byte at shift 24 - 8t, that is byte position 3 - t.
// T[t][16h + l] = hi[h] ^ lo[l] with hi[h] = T[t][16h] and
// lo[l] = T[t][l] ^ T[t][0] (both shifted down to a byte).
void make_nibble_tables(const uint32_t *T, nibble_tables &n) noexcept {
    for (int t = 0; t < 4; ++t) {
        const uint32_t *row = T + 256 * t;
        const int p = 3 - t, shift = 8 * p;
        for (int i = 0; i < 16; ++i) {
            n.hi[p][i] = static_cast<uint8_t>(row[16 * i] >> shift);
            n.lo[p][i] = static_cast<uint8_t>((row[i] ^ row[0]) >> shift);
        }
    }
}

#if defined(TAVEL_CIPHER_X86)
namespace {

using Kernel = void (*)(const nibble_tables &, const uint32_t *, const uint32_t *, uint32_t *,
                        std::size_t, bool) noexcept;

// The kernels of one instruction set: byte-sliced for long runs, word-parallel
// for short ones and for what is left after the sliced groups.
struct KernelSet {
    Kernel sliced;
    std::size_t sliced_width;
    Kernel words;
    std::size_t words_width;
};

// Whole sliced groups straight from the caller's arrays; a last part of
// kVectorFrom blocks or more as one padded sliced group, a shorter one of
// kWordsFrom blocks or more as padded word groups, both through a local
// buffer, wiped after use.
std::size_t run_kernels(const KernelSet &ks, const uint32_t *T, const uint32_t k[8],
                        const uint32_t *in, uint32_t *out, std::size_t nblocks,
                        bool decrypt) noexcept {
    nibble_tables n;
    make_nibble_tables(T, n);
    const std::size_t whole =
        nblocks >= kVectorFrom ? nblocks - nblocks % ks.sliced_width : 0;
    if (whole > 0) ks.sliced(n, k, in, out, whole, decrypt);
    const std::size_t rest = nblocks - whole;
    if (rest < kWordsFrom) return whole;
    const bool sliced = rest >= kVectorFrom;
    const std::size_t padded =
        sliced ? ks.sliced_width : (rest + ks.words_width - 1) / ks.words_width * ks.words_width;
    uint32_t buf[2 * kAvx2Width] = {};
    for (std::size_t i = 0; i < 2 * rest; ++i) buf[i] = in[2 * whole + i];
    (sliced ? ks.sliced : ks.words)(n, k, buf, buf, padded, decrypt);
    for (std::size_t i = 0; i < 2 * rest; ++i) out[2 * whole + i] = buf[i];
    wipe(buf, sizeof buf);
    return nblocks;
}

constexpr KernelSet kAvx2 = {crypt_blocks_avx2, kAvx2Width, crypt_words_avx2, kAvx2Words};
constexpr KernelSet kSsse3 = {crypt_blocks_ssse3, kSsse3Width, crypt_words_ssse3, kSsse3Words};

}  // namespace
#endif

// One or two groups of the word kernel: 8 to 11 blocks on AVX2, 8 on SSSE3.
bool masking_kernel_for(std::size_t nblocks) noexcept {
#if defined(TAVEL_CIPHER_X86)
    if (nblocks < kWordsFrom || nblocks >= kVectorFrom) return false;
    if (cpu::has(cpu::kAvx2)) return nblocks <= 2 * kAvx2Words;
    return cpu::has(cpu::kSsse3) && nblocks <= 2 * kSsse3Words;
#else
    (void)nblocks;
    return false;
#endif
}

void crypt_blocks_masking(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                          uint32_t *out, std::size_t nblocks, bool decrypt, const uint32_t *D,
                          const uint32_t white[8], uint32_t mask[8]) noexcept {
#if defined(TAVEL_CIPHER_X86)
    nibble_tables n;
    make_nibble_tables(T, n);
    const bool avx2 = cpu::has(cpu::kAvx2);
    const std::size_t width = avx2 ? kAvx2Words : kSsse3Words;
    const std::size_t padded = (nblocks + width - 1) / width * width;
    uint32_t buf[4 * kAvx2Words] = {};
    for (std::size_t i = 0; i < 2 * nblocks; ++i) buf[i] = in[i];
    if (avx2)
        crypt_words_masking_avx2(n, k, buf, buf, padded, decrypt, D, white, mask);
    else
        crypt_words_masking_ssse3(n, k, buf, buf, padded, decrypt, D, white, mask);
    for (std::size_t i = 0; i < 2 * nblocks; ++i) out[i] = buf[i];
    wipe(buf, sizeof buf);
    // The kernel's frame (its spilled key words among them): about 1 KiB on
    // x86-64, 1.7 KiB in the 32-bit builds.
    wipe_stack<2048>();
#else
    (void)T, (void)k, (void)in, (void)out, (void)nblocks, (void)decrypt, (void)D, (void)white,
        (void)mask;
#endif
}

bool have_vector_kernel() noexcept {
#if defined(TAVEL_CIPHER_X86)
    return cpu::has(cpu::kAvx2) || cpu::has(cpu::kSsse3);
#else
    return false;
#endif
}

std::size_t crypt_blocks_vector(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                                uint32_t *out, std::size_t nblocks, bool decrypt) noexcept {
#if defined(TAVEL_CIPHER_X86)
    if (nblocks >= kWordsFrom) {
        if (cpu::has(cpu::kAvx2)) return run_kernels(kAvx2, T, k, in, out, nblocks, decrypt);
        if (cpu::has(cpu::kSsse3)) return run_kernels(kSsse3, T, k, in, out, nblocks, decrypt);
    }
#else
    (void)T, (void)k, (void)in, (void)out, (void)nblocks, (void)decrypt;
#endif
    return 0;
}

std::size_t gamma_vector_blocks(std::size_t nblocks) noexcept {
#if defined(TAVEL_CIPHER_X86)
    if (cpu::has(cpu::kAvx2)) return nblocks - nblocks % kAvx2Width;
    if (cpu::has(cpu::kSsse3)) return nblocks - nblocks % kSsse3Width;
#endif
    (void)nblocks;
    return 0;
}

void gamma_blocks_vector(const uint32_t *T, const uint32_t k[8], const uint32_t first[2],
                         const uint8_t *src, uint8_t *dst, std::size_t nblocks,
                         uint8_t last[8]) noexcept {
#if defined(TAVEL_CIPHER_X86)
    nibble_tables n;
    make_nibble_tables(T, n);
    if (cpu::has(cpu::kAvx2))
        gamma_blocks_avx2(n, k, first, src, dst, nblocks, last);
    else
        gamma_blocks_ssse3(n, k, first, src, dst, nblocks, last);
    wipe_stack<kVectorStack>();
#else
    (void)T, (void)k, (void)first, (void)src, (void)dst, (void)nblocks, (void)last;
#endif
}

}  // namespace tavel::cipher
