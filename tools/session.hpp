// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The library records of one signature-key operation, wiped when it ends.
#pragma once

#include <cstring>
#include <vector>

#include "keyfile.hpp"
#include "tavel.h"

namespace cli {

struct Session {
    Random_ctx rng;
    LR34_10_1994_ctx s94;
    LR34_10_2001_ctx s01;
    LDH_PKA_ctx dh;

    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The parameters of the algorithm (gost94-*: built in) or of the curve.
    bool set_parms(const AlgInfo &a, const CurveInfo *curve);
    // gost2001: the curve's p, a, b and q as 32-byte big-endian numbers.
    bool curve_numbers(uint8_t p[32], uint8_t a[32], uint8_t b[32], uint8_t q[32]);
};

// An interface point from 64 bytes x || y, and back.
LCuPoint point_from(const uint8_t *xy);
std::vector<uint8_t> point_bytes(const LCuPoint &p);

}  // namespace cli
