// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Named parameter sets: substitution boxes (RFC 4357, RFC 7836) and curves (RFC 4357
// and RFC 7836), typed from the RFCs; the tests check each against a
// peer that knows it.
#include "params.hpp"

#include <cstring>
#include <vector>

#include "cli.hpp"

namespace cli {
namespace {

// Each row is one box, entry 0 first; K1 substitutes the lowest four bits.
const SboxInfo kSboxes[] = {
    {"test", "1.2.643.2.2.30.0", "GOST R 34.11-94 test parameters (the library's default_sbox)",
     {"4A92D80E6B1C7F53", "EB4C6DFA23810759", "581DA342EFC7609B", "7DA1089FE46CB253",
      "6C715FD84A9E03B2", "4BA0721D36859CFE", "DB413F590AE7682C", "1FD057A4923E6B8C"}},
    {"cryptopro", "1.2.643.2.2.30.1", "GOST R 34.11-94 CryptoPro parameters (hashing)",
     {"A4568137DCE092BF", "5F402DB91763CEA8", "7FCE94103B526A8D", "4A7C0F28E165DB93",
      "764B9C2A180EFD35", "7624D9F0A15B8EC3", "DE41705A3C8F629B", "13A95B4F867ED02C"}},
    {"cryptopro-a", "1.2.643.2.2.31.1", "GOST 28147-89 CryptoPro A parameters",
     {"96328B17A4EFC0D5", "37E98AF0526CB4D1", "E462B3D8CF5A0719", "E7ACD13902B4F856",
      "B5198DF0E423C7A6", "3ADC120B75948FE6", "1D297A608C45F3BE", "BAF50CE8623917D4"}},
    {"cryptopro-b", "1.2.643.2.2.31.2", "GOST 28147-89 CryptoPro B parameters",
     {"84B135092EACD67F", "012A4D5C973FB86E", "EC0A92DB758F3614", "750DB6123ACF4E98",
      "27CF95AB140D68E3", "83264DEBC17FA095", "52AB91C374D06F8E", "04BE8371A296FD5C"}},
    {"cryptopro-c", "1.2.643.2.2.31.3", "GOST 28147-89 CryptoPro C parameters",
     {"1BC29D0F458EA763", "017DB4528EFC9A63", "825049FA37CD6E1B", "36015DA8B297EFC4",
      "8DB0451293CE6FA7", "C9B18E247365A0FD", "A968DE20F35B41C7", "7405A2FEC61BD938"}},
    {"cryptopro-d", "1.2.643.2.2.31.4", "GOST 28147-89 CryptoPro D parameters",
     {"FC2A645079ED1B83", "B634CFE27D805A91", "1CB0FE65AD489372", "15ECA70D62B493F8",
      "0C89D2AB73654EF1", "80F325EB1A47C9D6", "306F1E92D8C4BA57", "1A68FB04C3597D2E"}},
    {"tc26-z", "1.2.643.7.1.2.5.1.1", "GOST 28147-89 TC26 parameters Z (RFC 7836)",
     {"C462A5B9E8D703F1", "68239A5C1E47BD0F", "B3582FADE174C960", "C821D4F670A53E9B",
      "7F5A816D093EB42C", "5DF692CAB78143E0", "8E25691CF4B0DA37", "17ED05834FA69CB2"}},
};

// RFC 4357 section 11.4 (the CryptoPro curves; the exchange sets reuse the
// curves of A and C under their own OIDs) and RFC 7836 (TC26 256-bit set A).
constexpr const char *kA_p = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD97";
constexpr const char *kA_a = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD94";
constexpr const char *kA_b = "00000000000000000000000000000000000000000000000000000000000000A6";
constexpr const char *kA_q = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF6C611070995AD10045841B09B761B893";
constexpr const char *kA_x = "0000000000000000000000000000000000000000000000000000000000000001";
constexpr const char *kA_y = "8D91E471E0989CDA27DF505A453F2B7635294F2DDF23E3B122ACC99C9E9F1E14";
constexpr const char *kC_p = "9B9F605F5A858107AB1EC85E6B41C8AACF846E86789051D37998F7B9022D759B";
constexpr const char *kC_a = "9B9F605F5A858107AB1EC85E6B41C8AACF846E86789051D37998F7B9022D7598";
constexpr const char *kC_b = "000000000000000000000000000000000000000000000000000000000000805A";
constexpr const char *kC_q = "9B9F605F5A858107AB1EC85E6B41C8AA582CA3511EDDFB74F02F3A6598980BB9";
constexpr const char *kC_x = "0000000000000000000000000000000000000000000000000000000000000000";
constexpr const char *kC_y = "41ECE55743711A8C3CBF3783CD08C0EE4D4DC440D4641A8F366E550DFDB3BB67";

const CurveInfo kCurves[] = {
    {"test", "1.2.643.2.2.35.0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true},
    {"cryptopro-a", "1.2.643.2.2.35.1", kA_p, kA_a, kA_b, kA_q, kA_x, kA_y, true},
    {"cryptopro-b", "1.2.643.2.2.35.2",
     "8000000000000000000000000000000000000000000000000000000000000C99",
     "8000000000000000000000000000000000000000000000000000000000000C96",
     "3E1AF419A269A5F866A7D3C25C3DF80AE979259373FF2B182F49D4CE7E1BBC8B",
     "800000000000000000000000000000015F700CFFF1A624E5E497161BCC8A198F",
     "0000000000000000000000000000000000000000000000000000000000000001",
     "3FA8124359F96680B83D1C3EB2C070E5C545C9858D03ECFB744BF8D717717EFC", true},
    {"cryptopro-c", "1.2.643.2.2.35.3", kC_p, kC_a, kC_b, kC_q, kC_x, kC_y, true},
    {"cryptopro-xcha", "1.2.643.2.2.36.0", kA_p, kA_a, kA_b, kA_q, kA_x, kA_y, true},
    {"cryptopro-xchb", "1.2.643.2.2.36.1", kC_p, kC_a, kC_b, kC_q, kC_x, kC_y, true},
    {"tc26-256-a", "1.2.643.7.1.2.1.1.1", kA_p,
     "C2173F1513981673AF4892C23035A27CE25E2013BF95AA33B22C656F277E7335",
     "295F9BAE7428ED9CCC20E7C359A9D41A22FCCD9108E17BF7BA9337A6F8AE9513",
     "400000000000000000000000000000000FD8CDDFC87B6635C115AF556C360C67",
     "91E38443A5E82C0D880923425712B2BB658B9196932E02C78B2582FE742DAA28",
     "32879423AB1A0375895786C4BB46E9565FDE0B5344766740AF268ADB32322E5C", false},
};

int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<uint8_t> number(const char *hex) {
    std::vector<uint8_t> out;
    from_hex(std::string(hex), out);
    return out;
}

}  // namespace

const SboxInfo *find_sbox(const std::string &name) {
    for (const SboxInfo &s : kSboxes)
        if (name == s.name || name == s.oid) return &s;
    return nullptr;
}

const CurveInfo *find_curve(const std::string &name) {
    for (const CurveInfo &c : kCurves)
        if (name == c.name || name == c.oid) return &c;
    return nullptr;
}

const SboxInfo &test_sbox() { return kSboxes[0]; }
const SboxInfo &cryptopro_hash_sbox() { return kSboxes[1]; }
const CurveInfo &test_curve() { return kCurves[0]; }

std::string sbox_names() {
    std::string s;
    for (const SboxInfo &b : kSboxes) s += (s.empty() ? "" : ", ") + std::string(b.name);
    return s;
}

std::string curve_names() {
    std::string s;
    for (const CurveInfo &c : kCurves) s += (s.empty() ? "" : ", ") + std::string(c.name);
    return s;
}

void fill_sbox(const SboxInfo &s, G28147_1989_sbox &out) {
    std::memset(&out, 0, sizeof out);
    for (int box = 0; box < 8; ++box)
        for (int i = 0; i < 16; ++i)
            out.rows[7 - box][i] = static_cast<uint8_t>(nibble(s.k[box][i]));
}

const SboxInfo *sbox_option(const std::string *value) {
    if (!value) return &test_sbox();
    const SboxInfo *s = find_sbox(*value);
    if (!s)
        error("unknown substitution box '%s' (known: %s)", value->c_str(), sbox_names().c_str());
    return s;
}

bool set_curve(LR34_10_2001_ctx &ctx, Random_ctx &rng, const CurveInfo &c) {
    int st;
    if (!c.p) {
        st = Tavel_LR34_10_2001_set_parms(&ctx, &rng, nullptr, 32, nullptr, 32, nullptr, nullptr,
                                          nullptr);
    } else {
        std::vector<uint8_t> p = number(c.p), a = number(c.a), b = number(c.b),
                             q = number(c.q), x = number(c.x), y = number(c.y);
        LCuPoint base;
        std::memset(&base, 0, sizeof base);
        std::memcpy(base.X, x.data(), 32);
        std::memcpy(base.Y, y.data(), 32);
        st = Tavel_LR34_10_2001_set_parms(&ctx, &rng, p.data(), 32, q.data(), 32, a.data(),
                                          b.data(), &base);
    }
    if (st != 0) return library_error("Tavel_LR34_10_2001_set_parms", st) == kExitOk;
    return true;
}

}  // namespace cli
