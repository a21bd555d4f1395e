// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Length measurement of the file MAC, reachable by the tests.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tavel::cipher {

// Seeks f to its end, takes the 64-bit position as the length, seeks back to
// the start. 0, or 11 (TAVEL_FILE_SEEK) when a step fails; f stays open.
int measure_file(std::FILE *f, int64_t *length) noexcept;

}  // namespace tavel::cipher
