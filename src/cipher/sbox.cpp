// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include "sbox.hpp"

#include <array>
#include <cstring>


#include "../frame/cpu.hpp"
#include "kernels.hpp"

namespace tavel::cipher {
namespace {

using Rows = std::array<std::array<uint8_t, 16>, 8>;

constexpr const Rows &default_rows = kDefaultRows;

// Table t, entry a: the pair of boxes (2t, 2t+1) applied to byte a, shifted
// into its byte position. The XOR (not an OR) is the defined combination.
template <class RowAt>
constexpr uint32_t table_entry(RowAt row, int t, int a) {
    const uint32_t b = ((static_cast<uint32_t>(row(2 * t, a >> 4)) << 4) ^
                        static_cast<uint32_t>(row(2 * t + 1, a & 15))) & 0xffu;
    return b << (24 - 8 * t);
}

constexpr G28147_1989_sbox make_default() {
    G28147_1989_sbox s{};
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 16; ++i) s.rows[r][i] = default_rows[r][i];
    auto row = [](int r, int i) { return default_rows[r][i]; };
    for (int t = 0; t < 4; ++t)
        for (int a = 0; a < 256; ++a) s.lookup[t][a] = table_entry(row, t, a);
    return s;
}

}  // namespace

constexpr G28147_1989_sbox default_sbox_value = make_default();
const G28147_1989_sbox default_sbox = default_sbox_value;

namespace {
constexpr rotated_tables make_rotated() {
    rotated_tables r{};
    for (int t = 0; t < 4; ++t)
        for (int a = 0; a < 256; ++a) {
            const uint32_t v = default_sbox_value.lookup[t][a];
            r.t[t][a] = (v << 11) | (v >> 21);
        }
    return r;
}
}  // namespace

constexpr rotated_tables default_rotated_value = make_rotated();
const rotated_tables default_rotated = default_rotated_value;

static_assert((default_sbox_value.lookup[0][0] ^ default_sbox_value.lookup[1][0] ^
               default_sbox_value.lookup[2][0] ^ default_sbox_value.lookup[3][0]) ==
              0x1D4675E4u);

void expand_sbox(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept {
    // Sixteen entries at a time: one even-row value against the whole odd
    // row. A run that already holds its values is not stored again, so
    // re-expanding a record that other threads are reading never changes
    // what they see.
#if defined(TAVEL_CIPHER_X86)
    if (cpu::has(cpu::kAvx2)) {
        expand_sbox_avx2(rows, lookup);
        return;
    }
    if (cpu::has(cpu::kSse2)) {
        expand_sbox_sse2(rows, lookup);
        return;
    }
#endif
    for (int t = 0; t < 4; ++t) {
        const uint8_t *even = rows[2 * t];
        const uint8_t *odd = rows[2 * t + 1];
        const int shift = 24 - 8 * t;
        for (int hi = 0; hi < 16; ++hi) {
            const uint32_t e = static_cast<uint32_t>(even[hi]) << 4;
            uint32_t run[16];
            for (int lo = 0; lo < 16; ++lo) run[lo] = ((e ^ odd[lo]) & 0xffu) << shift;
            uint32_t *dst = &lookup[t][16 * hi];
            if (std::memcmp(dst, run, sizeof run) != 0) std::memcpy(dst, run, sizeof run);
        }
    }
}

}  // namespace tavel::cipher
