// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Library records of a key operation.
#include "session.hpp"

#include "cli.hpp"

namespace cli {

Session::Session() {
    std::memset(&rng, 0, sizeof rng);
    std::memset(&s94, 0, sizeof s94);
    std::memset(&s01, 0, sizeof s01);
    std::memset(&dh, 0, sizeof dh);
    Tavel_LR34_10_1994_clear(&s94);
    Tavel_LR34_10_2001_clear(&s01);
    Tavel_LDH_PKA_clear(&dh);
}

Session::~Session() {
    Tavel_LR34_10_1994_clear(&s94);
    Tavel_LR34_10_2001_clear(&s01);
    Tavel_LDH_PKA_clear(&dh);
    wipe(&s94, sizeof s94);
    wipe(&s01, sizeof s01);
    wipe(&dh, sizeof dh);
    wipe(&rng, sizeof rng);
}

bool Session::set_parms(const AlgInfo &a, const CurveInfo *curve) {
    if (a.alg == Alg::kGost2001) return set_curve(s01, rng, curve ? *curve : test_curve());
    int st = Tavel_LR34_10_1994_set_parms(&s94, &rng, nullptr, a.p_len, nullptr, 32, nullptr);
    if (st != 0) {
        library_error("Tavel_LR34_10_1994_set_parms", st);
        return false;
    }
    return true;
}

bool Session::curve_numbers(uint8_t p[32], uint8_t a[32], uint8_t b[32], uint8_t q[32]) {
    int32_t plen = 0, qlen = 0;
    int st = Tavel_LR34_10_2001_get_parms(&s01, p, &plen, q, &qlen, a, b, nullptr);
    if (st != 0 || plen != 32 || qlen != 32) {
        library_error("Tavel_LR34_10_2001_get_parms", st);
        return false;
    }
    return true;
}

LCuPoint point_from(const uint8_t *xy) {
    LCuPoint p;
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.X, xy, 32);
    std::memcpy(p.Y, xy + 32, 32);
    return p;
}

std::vector<uint8_t> point_bytes(const LCuPoint &p) {
    std::vector<uint8_t> xy(64);
    std::memcpy(xy.data(), p.X, 32);
    std::memcpy(xy.data() + 32, p.Y, 32);
    return xy;
}

}  // namespace cli
