// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The wide round tables of the well-known substitution boxes of the hash
// (the test parameter set, which is the built-in record, and the CryptoPro
// parameter set), computed at compile time, and their recognition in a
// caller's record.
//
// A record is recognised when its lookup tables hold exactly the expansion
// of a known box: the step reads only those tables, so the wide tables give
// the same results. The rows only pick the candidate; a record whose rows
// were changed after its expansion is judged by its tables alone.
#include <array>
#include <cstddef>

#include "../cipher/sbox.hpp"
#include "../frame/cpu.hpp"
#include "../frame/frame.hpp"
#include "hash.hpp"

namespace tavel::hash {
namespace {

using Rows = std::array<std::array<uint8_t, 16>, 8>;
using Lookup = std::array<std::array<uint32_t, 256>, 4>;

// Rows K8 first, K1 last. The test parameter set is the built-in record.
constexpr const Rows &kTestRows = cipher::kDefaultRows;
// id-GostR3411-94-CryptoProParamSet.
constexpr Rows kCryptoProRows = {{
    {1, 3, 10, 9, 5, 11, 4, 15, 8, 6, 7, 14, 13, 0, 2, 12},
    {13, 14, 4, 1, 7, 0, 5, 10, 3, 12, 8, 15, 6, 2, 9, 11},
    {7, 6, 2, 4, 13, 9, 15, 0, 10, 1, 5, 11, 8, 14, 12, 3},
    {7, 6, 4, 11, 9, 12, 2, 10, 1, 8, 0, 14, 15, 13, 3, 5},
    {4, 10, 7, 12, 0, 15, 2, 8, 14, 1, 6, 5, 13, 11, 9, 3},
    {7, 15, 12, 14, 9, 4, 1, 0, 3, 11, 5, 2, 6, 10, 8, 13},
    {5, 15, 4, 0, 2, 13, 11, 9, 1, 7, 6, 3, 12, 14, 10, 8},
    {10, 4, 5, 6, 8, 1, 3, 7, 13, 12, 14, 0, 9, 2, 11, 15},
}};

// The expansion of the rows: table t, entry a = rows 2t and 2t+1 applied to
// the two nibbles of a, in byte 3-t.
constexpr Lookup expand(const Rows &r) {
    Lookup l{};
    for (int t = 0; t < 4; ++t)
        for (int a = 0; a < 256; ++a)
            l[t][a] = ((static_cast<uint32_t>(r[2 * t][a >> 4]) << 4 ^ r[2 * t + 1][a & 15]) & 0xffu)
                      << (24 - 8 * t);
    return l;
}

constexpr uint32_t rotl11(uint32_t x) { return (x << 11) | (x >> 21); }

// Table 1 (bits 16-23) is split at its nibbles: T1[a] = T1[a & 0xf0] ^
// T1[a & 0x0f] ^ T1[0], which holds for every expansion; mid takes T1[lo],
// high takes T1[hi << 4] ^ T1[0].
constexpr wide_tables widen(const Lookup &l) {
    wide_tables w{};
    for (uint32_t i = 0; i < 256; ++i) w.low[i] = rotl11(l[3][i]);
    for (uint32_t j = 0; j < 4096; ++j) {
        w.mid[j] = rotl11(l[2][j & 0xffu] ^ l[1][j >> 8]);
        w.high[j] = rotl11(l[0][j >> 4] ^ l[1][(j & 0xfu) << 4] ^ l[1][0]);
    }
    return w;
}

constexpr bool splits_at_nibbles(const Lookup &l) {
    for (int a = 0; a < 256; ++a)
        if (l[1][a] != (l[1][a & 0xf0] ^ l[1][a & 0x0f] ^ l[1][0])) return false;
    return true;
}

constexpr Lookup kTestLookup = expand(kTestRows);
constexpr Lookup kCryptoProLookup = expand(kCryptoProRows);
static_assert(splits_at_nibbles(kTestLookup) && splits_at_nibbles(kCryptoProLookup));

constexpr wide_tables kTestWide = widen(kTestLookup);
constexpr wide_tables kCryptoProWide = widen(kCryptoProLookup);

struct Known {
    const Rows *rows;
    const Lookup *lookup;
    const wide_tables *wide;
};
constexpr Known kKnown[] = {
    {&kTestRows, &kTestLookup, &kTestWide},
    {&kCryptoProRows, &kCryptoProLookup, &kCryptoProWide},
};

// The OR of the XORs of the n bytes at a and b (n a multiple of 128), with
// no branch on them (a word loop, vectorised by the compiler where it can).
uint32_t differences(const void *a, const void *b, std::size_t n) noexcept {
#if defined(TAVEL_HASH_X86)
    if (cpu::has(cpu::kAvx2)) return differences_avx2(a, b, n);
#endif
    const auto *pa = static_cast<const uint8_t *>(a);
    const auto *pb = static_cast<const uint8_t *>(b);
    uint32_t acc = 0;
    for (std::size_t i = 0; i < n; i += 4) acc |= load_le32(pa + i) ^ load_le32(pb + i);
    return acc;
}

}  // namespace

const wide_tables *known_wide_tables(const uint8_t rows[8][16], const uint32_t *T) noexcept {
    static_assert(sizeof(Rows) == 128 && sizeof(Lookup) == 4096);
    for (const Known &k : kKnown) {
        if (differences(rows, k.rows->data(), sizeof(Rows)) != 0) continue;
        return differences(T, k.lookup->data(), sizeof(Lookup)) == 0 ? k.wide : nullptr;
    }
    return nullptr;
}

}  // namespace tavel::hash
