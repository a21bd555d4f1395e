// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Substitution box expansion and the built-in record.
#pragma once

#include <cstdint>

#include "tavel.h"

namespace tavel::cipher {

// Writes the four 256-word lookup tables of a record from its 128-byte rows.
void expand_sbox(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept;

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
