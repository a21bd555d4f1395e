// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Substitution box expansion and the built-in record.
#pragma once

#include <array>
#include <cstdint>

#include "tavel.h"

namespace tavel::cipher {

// Writes the four 256-word lookup tables of a record from its 128-byte rows.
void expand_sbox(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept;

// The rows of the built-in record, K8 first, K1 last.
inline constexpr std::array<std::array<uint8_t, 16>, 8> kDefaultRows = {{
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},   // K8
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},   // K7
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},   // K6
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},   // K5
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},   // K4
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},   // K3
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},   // K2
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},   // K1
}};

// The built-in record (the GOST R 34.11-94 test parameter set). Its lookup
// tables are computed at compile time and never rewritten, so every "expand
// default_sbox before use" step of the algorithms has nothing left to do and
// concurrent callers can never see a partly filled table.
extern const G28147_1989_sbox default_sbox;

inline const uint32_t *default_lookup() noexcept { return &default_sbox.lookup[0][0]; }

// The built-in record's tables with the round's rotation folded in
// (ROTL11 of every entry), for the library's own encryptions under it.
struct rotated_tables {
    alignas(64) uint32_t t[4][256];
};
extern const rotated_tables default_rotated;
inline const uint32_t *default_rotated_lookup() noexcept { return &default_rotated.t[0][0]; }

}  // namespace tavel::cipher
