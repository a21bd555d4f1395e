// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Checks of loaded keys: the secret's range, the public key it gives, and the
// public key against the group or the curve.
#include <cstring>

#include "cli.hpp"
#include "field.hpp"
#include "keyfile.hpp"
#include "session.hpp"

namespace cli {
namespace {

}  // namespace

bool KeyFile::check_pair(const std::string &path) {
    if (secret.empty()) return true;
    Session s;
    if (!s.set_parms(*alg, curve)) return false;
    std::vector<uint8_t> derived(alg->public_len, 0);
    uint8_t q[32];
    int32_t len = 0;
    int st;
    if (alg->alg == Alg::kGost2001) {
        uint8_t p[32], a[32], b[32];
        if (!s.curve_numbers(p, a, b, q)) return false;
    } else {
        int32_t plen = 0, qlen = 0;
        std::vector<uint8_t> p(static_cast<size_t>(alg->p_len)), g(p.size());
        st = Tavel_LR34_10_1994_get_parms(&s.s94, p.data(), &plen, q, &qlen, g.data());
        if (st != 0 || qlen != 32) return library_error("Tavel_LR34_10_1994_get_parms", st) == 0;
    }
    // Zero, or a multiple of q below 2^256, gives the point at infinity (or 1).
    // The library's own keys may lie above q (they act as d mod q).
    if (all_zero(secret.data(), 32) || compare_be(secret.data(), q, 32) == 0)
        return error("%s: the secret key is zero modulo q", path.c_str()) == 0;
    if (alg->alg == Alg::kGost2001) {
        if ((st = Tavel_LR34_10_2001_set_secret_key(&s.s01, secret.data())) != 0 ||
            (st = Tavel_LR34_10_2001_gen_public_key(&s.s01)) != 0)
            return library_error("deriving the public key", st) == 0;
        LCuPoint point;
        std::memset(&point, 0, sizeof point);
        if ((st = Tavel_LR34_10_2001_get_public_key(&s.s01, &point, &len)) != 0)
            return library_error("Tavel_LR34_10_2001_get_public_key", st) == 0;
        derived = point_bytes(point);
    } else {
        if ((st = Tavel_LR34_10_1994_set_secret_key(&s.s94, secret.data())) != 0 ||
            (st = Tavel_LR34_10_1994_gen_public_key(&s.s94)) != 0 ||
            (st = Tavel_LR34_10_1994_get_public_key(&s.s94, derived.data(), &len)) != 0)
            return library_error("deriving the public key", st) == 0;
    }
    if (pub.empty()) {
        pub = derived;
        return true;
    }
    if (pub != derived)
        return error("%s: the public key in the file does not match its secret key",
                     path.c_str()) == 0;
    return true;
}

bool KeyFile::check_public(const std::string &what) const {
    Session s;
    if (!s.set_parms(*alg, curve)) return false;
    if (alg->alg == Alg::kGost2001) {
        uint8_t p[32], a[32], b[32], q[32];
        if (!s.curve_numbers(p, a, b, q)) return false;
        if (all_zero(pub.data(), 64))
            return error("%s: the public key is the point at infinity", what.c_str()) == 0;
        if (!on_curve(p, a, b, pub.data(), pub.data() + 32))
            return error("%s: the public key is not a point of the %s curve", what.c_str(),
                         curve->name) == 0;
        return true;
    }
    // GOST R 34.10-94: 1 < y < p.
    int32_t plen = 0, qlen = 0;
    std::vector<uint8_t> p(static_cast<size_t>(alg->p_len)), g(p.size());
    uint8_t q[32];
    int st = Tavel_LR34_10_1994_get_parms(&s.s94, p.data(), &plen, q, &qlen, g.data());
    if (st != 0) return library_error("Tavel_LR34_10_1994_get_parms", st) == 0;
    std::vector<uint8_t> one(p.size(), 0);
    one.back() = 1;
    if (compare_be(pub.data(), one.data(), p.size()) <= 0 ||
        compare_be(pub.data(), p.data(), p.size()) >= 0)
        return error("%s: the public key is not in 2..p-1", what.c_str()) == 0;
    return true;
}

}  // namespace cli
