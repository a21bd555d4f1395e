// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-94 signatures and the discrete-logarithm key agreement
// against a second computation with libgcrypt's multi-precision integers:
// keys, signatures (from the k that the generator delivers at the signature's
// draw), the verification equation, public and shared values.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Mpi {
    gcry_mpi_t m;
    Mpi() : m(gcry_mpi_new(0)) {}
    explicit Mpi(const Bytes &b) : m(nullptr) {
        EXPECT_EQ(gcry_mpi_scan(&m, GCRYMPI_FMT_USG, b.data(), b.size(), nullptr), 0u);
    }
    explicit Mpi(unsigned long v) : m(gcry_mpi_set_ui(nullptr, v)) {}
    ~Mpi() { gcry_mpi_release(m); }
    Mpi(const Mpi &) = delete;
    Mpi &operator=(const Mpi &) = delete;
};

// The number as len big-endian bytes.
Bytes to_bytes(const Mpi &x, size_t len) {
    Bytes out(len, 0);
    size_t written = 0;
    unsigned char tmp[512];
    EXPECT_EQ(gcry_mpi_print(GCRYMPI_FMT_USG, tmp, sizeof tmp, &written, x.m), 0u);
    EXPECT_LE(written, len);
    std::memcpy(out.data() + (len - written), tmp, written);
    return out;
}

void powm(Mpi &r, const Mpi &b, const Mpi &e, const Mpi &m) { gcry_mpi_powm(r.m, b.m, e.m, m.m); }
void mod(Mpi &r, const Mpi &a, const Mpi &m) { gcry_mpi_mod(r.m, a.m, m.m); }

TEST(PeerSign94, KeysAndSignaturesMatchLibgcrypt) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    Random_ctx rng{};  // seeds itself
    for (int32_t p_len : {64, 128}) {
        const auto plen = static_cast<size_t>(p_len);
        for (int trial = 0; trial < 8; ++trial) {
            LR34_10_1994_ctx c;
            Tavel_LR34_10_1994_clear(&c);
            ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, p_len, nullptr, 0, nullptr), 0);
            Bytes pb(plen), qb(32), ab(plen);
            int32_t l1, l2;
            Tavel_LR34_10_1994_get_parms(&c, pb.data(), &l1, qb.data(), &l2, ab.data());
            const Mpi p(pb), q(qb), a(ab);
            ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 0);
            ASSERT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 0);

            Bytes h(32), sig(64);
            Tavel_Random_Fill(&rng, h.data(), 32);
            if (trial == 1) std::fill(h.begin(), h.end(), 0);  // acts as 1
            if (trial == 2) h = qb;                              // acts as 1
            Random_ctx twin = rng;
            ASSERT_EQ(Tavel_LR34_10_1994_sign(&c, h.data(), sig.data()), 0);
            Bytes kb(32);
            Tavel_Gen_SecretKey_(&twin, kb.data(), 1);  // the k of the signature's draw

            Bytes xb(32), yb(plen);
            int32_t len;
            ASSERT_EQ(Tavel_LR34_10_1994_get_secret_key(&c, xb.data(), &len), 0);
            ASSERT_EQ(Tavel_LR34_10_1994_get_public_key(&c, yb.data(), &len), 0);
            const Mpi x(xb), kraw(kb), hraw(h);

            Mpi y;
            powm(y, a, x, p);
            EXPECT_EQ(to_bytes(y, plen), yb);

            Mpi k, hh, v, r, s, t1, t2;
            mod(k, kraw, q);
            mod(hh, hraw, q);
            if (gcry_mpi_cmp_ui(hh.m, 0) == 0) gcry_mpi_set_ui(hh.m, 1);
            powm(v, a, k, p);
            mod(r, v, q);
            gcry_mpi_mulm(t1.m, x.m, r.m, q.m);
            gcry_mpi_mulm(t2.m, k.m, hh.m, q.m);
            gcry_mpi_addm(s.m, t1.m, t2.m, q.m);
            EXPECT_EQ(to_bytes(r, 32), Bytes(sig.begin(), sig.begin() + 32)) << p_len << " " << trial;
            EXPECT_EQ(to_bytes(s, 32), Bytes(sig.begin() + 32, sig.end())) << p_len << " " << trial;

            // The verification equation, evaluated by the peer.
            Mpi e, w, z1, z2, qr, u1, u2, u, ur;
            const Mpi two(2ul);
            gcry_mpi_sub(e.m, q.m, two.m);
            powm(w, hh, e, q);
            gcry_mpi_mulm(z1.m, s.m, w.m, q.m);
            gcry_mpi_sub(qr.m, q.m, r.m);
            gcry_mpi_mulm(z2.m, qr.m, w.m, q.m);
            powm(u1, a, z1, p);
            powm(u2, y, z2, p);
            gcry_mpi_mulm(u.m, u1.m, u2.m, p.m);
            mod(ur, u, q);
            EXPECT_EQ(gcry_mpi_cmp(ur.m, r.m), 0);
            EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, h.data(), sig.data()), 0);
        }
    }
}

TEST(PeerSign94, KeyAgreementMatchesLibgcrypt) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    Random_ctx rng{};
    for (int32_t p_len : {64, 128, 256}) {
        const auto plen = static_cast<size_t>(p_len);
        for (int trial = 0; trial < 4; ++trial) {
            LDH_PKA_ctx c;
            Tavel_LDH_PKA_clear(&c);
            ASSERT_EQ(Tavel_LDH_PKA_set_parms(&c, &rng, nullptr, p_len, nullptr), 0);
            Bytes pb(plen), gb(plen);
            int32_t len;
            Tavel_LDH_PKA_get_parms(&c, pb.data(), &len, gb.data());
            const Mpi p(pb), g(gb);
            ASSERT_EQ(Tavel_LDH_PKA_gen_secret_key(&c), 0);
            ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&c), 0);
            Bytes xb(plen), yb(plen);
            Tavel_LDH_PKA_get_secret_key(&c, xb.data(), &len);
            Tavel_LDH_PKA_get_public_key(&c, yb.data(), &len);
            const Mpi x(xb);
            Mpi y;
            powm(y, g, x, p);
            EXPECT_EQ(to_bytes(y, plen), yb);

            // A peer value of the full length: in the wide group mostly far above p.
            Bytes peer(plen), key(plen);
            Tavel_Random_Fill(&rng, peer.data(), p_len);
            ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, peer.data(), key.data()), 0);
            const Mpi pe(peer);
            Mpi pr, k;
            mod(pr, pe, p);
            powm(k, pr, x, p);
            EXPECT_EQ(to_bytes(k, plen), key) << p_len << " " << trial;
        }
    }
}

}  // namespace
