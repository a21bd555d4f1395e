// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Checks of public keys against their parameters, with a small modular
// arithmetic of the program's own (public values only: not constant time).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

// Compares two big-endian numbers of n bytes: -1, 0 or 1.
int compare_be(const uint8_t *a, const uint8_t *b, size_t n);

// True when x, y (32-byte big-endian numbers) are below p and satisfy
// y^2 = x^3 + a*x + b (mod p); p, a, b are 32-byte big-endian numbers.
bool on_curve(const uint8_t p[32], const uint8_t a[32], const uint8_t b[32],
              const uint8_t x[32], const uint8_t y[32]);

}  // namespace cli
