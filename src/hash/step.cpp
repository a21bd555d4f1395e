// The GOST R 34.11-94 step function.
//
// Key generation works on eight 32-bit words: A moves 64-bit parts, P is two
// 4x4 byte transposes. The four encryptions of the parts of H are mutually
// independent and run in lockstep, each lane with its own key. The mixing
// transform psi is linear over the sixteen 16-bit units of a value, so each
// of its powers is a fixed set of unit XORs; the sets are computed at compile
// time and expanded into straight-line code.
#include <array>
#include <cstddef>
#include <utility>

#include "../cipher/core.hpp"
#include "../frame/frame.hpp"
#include "hash.hpp"

namespace tavel::hash {
namespace {

// C3 as eight words, word 0 (least significant) first.
constexpr uint32_t kC3[8] = {0xff00ff00u, 0xff00ff00u, 0x00ff00ffu, 0x00ff00ffu,
                             0x00ffff00u, 0xff0000ffu, 0x000000ffu, 0xff00ffffu};

// Row j has bit i set when input unit i is XORed into output unit j.
using UnitMatrix = std::array<uint16_t, 16>;

// psi: unit j <- unit j+1 (j < 15); unit 15 <- units 0^1^2^3^12^15.
constexpr UnitMatrix psi_power(int k) {
    UnitMatrix m{};
    for (int j = 0; j < 16; ++j) m[j] = static_cast<uint16_t>(1u << j);
    for (int r = 0; r < k; ++r) {
        UnitMatrix n{};
        for (int j = 0; j < 15; ++j) n[j] = m[j + 1];
        n[15] = static_cast<uint16_t>(m[0] ^ m[1] ^ m[2] ^ m[3] ^ m[12] ^ m[15]);
        m = n;
    }
    return m;
}

constexpr UnitMatrix kPsi1 = psi_power(1);
constexpr UnitMatrix kPsi12 = psi_power(12);
constexpr UnitMatrix kPsi61 = psi_power(61);

static_assert(kPsi1[0] == 0x0002 && kPsi1[15] == 0x900f);

template <uint16_t Row, std::size_t... I>
inline uint32_t row_xor(const uint32_t *u, std::index_sequence<I...>) noexcept {
    return ((((Row >> I) & 1u) != 0 ? u[I] : 0u) ^ ...);
}

// out = M(in) on units held one per 32-bit variable; in and out distinct.
template <UnitMatrix M, std::size_t... J>
inline void apply_units(const uint32_t *in, uint32_t *out, std::index_sequence<J...>) noexcept {
    ((out[J] = row_xor<M[J]>(in, std::make_index_sequence<16>{})), ...);
}

template <UnitMatrix M>
inline void apply_units(const uint32_t *in, uint32_t *out) noexcept {
    apply_units<M>(in, out, std::make_index_sequence<16>{});
}

// y = A(y): parts (y1, y2, y3, y4) -> (y2, y3, y4, y1 ^ y2), y1 in words 0-1.
inline void transform_a(uint32_t y[8]) noexcept {
    const uint32_t t0 = y[0] ^ y[2], t1 = y[1] ^ y[3];
    for (int i = 0; i < 6; ++i) y[i] = y[i + 2];
    y[6] = t0;
    y[7] = t1;
}

// y = A(A(y)).
inline void transform_aa(uint32_t y[8]) noexcept {
    const uint32_t t0 = y[0] ^ y[2], t1 = y[1] ^ y[3], t2 = y[2] ^ y[4], t3 = y[3] ^ y[5];
    y[0] = y[4];
    y[1] = y[5];
    y[2] = y[6];
    y[3] = y[7];
    y[4] = t0;
    y[5] = t1;
    y[6] = t2;
    y[7] = t3;
}

// Four output words k0..k3, byte i of k_c = byte c of r_i.
inline void transpose4(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t *k) noexcept {
    const uint32_t t0 = (r0 & 0x00ff00ffu) | ((r1 & 0x00ff00ffu) << 8);
    const uint32_t t1 = ((r0 >> 8) & 0x00ff00ffu) | (r1 & 0xff00ff00u);
    const uint32_t t2 = (r2 & 0x00ff00ffu) | ((r3 & 0x00ff00ffu) << 8);
    const uint32_t t3 = ((r2 >> 8) & 0x00ff00ffu) | (r3 & 0xff00ff00u);
    k[0] = (t0 & 0xffffu) | (t2 << 16);
    k[1] = (t1 & 0xffffu) | (t3 << 16);
    k[2] = (t0 >> 16) | (t2 & 0xffff0000u);
    k[3] = (t1 >> 16) | (t3 & 0xffff0000u);
}

// k = P(u ^ v): new byte i + 4c = old byte 8i + c.
inline void key_of(const uint32_t u[8], const uint32_t v[8], uint32_t k[8]) noexcept {
    transpose4(u[0] ^ v[0], u[2] ^ v[2], u[4] ^ v[4], u[6] ^ v[6], k);
    transpose4(u[1] ^ v[1], u[3] ^ v[3], u[5] ^ v[5], u[7] ^ v[7], k + 4);
}

inline void to_units(const uint32_t w[8], uint32_t u[16]) noexcept {
    for (int i = 0; i < 8; ++i) {
        u[2 * i] = w[i] & 0xffffu;
        u[2 * i + 1] = w[i] >> 16;
    }
}

}  // namespace

void R34_11_1994_step(const uint32_t *T, uint32_t H[8], const uint8_t *M) noexcept {
    uint32_t h[8], m[8];
    for (int i = 0; i < 8; ++i) {
        h[i] = H[i];
        m[i] = load_le32(M + 4 * i);
    }

    // Key generation.
    uint32_t k[4][8], u[8], v[8];
    for (int i = 0; i < 8; ++i) {
        u[i] = h[i];
        v[i] = m[i];
    }
    key_of(u, v, k[0]);
    transform_a(u);
    transform_aa(v);
    key_of(u, v, k[1]);
    transform_a(u);
    for (int i = 0; i < 8; ++i) u[i] ^= kC3[i];
    transform_aa(v);
    key_of(u, v, k[2]);
    transform_a(u);
    transform_aa(v);
    key_of(u, v, k[3]);

    // Encryption of the four 64-bit parts of H, part i under key K(i+1).
    const uint32_t *const keys[4] = {k[0], k[1], k[2], k[3]};
    uint32_t a[4], b[4];
    for (int j = 0; j < 4; ++j) {
        a[j] = h[2 * j];
        b[j] = h[2 * j + 1];
    }
    cipher::encrypt_lanes<4>(T, keys, a, b);

    // Mixing: psi^61(H ^ psi(M ^ psi^12(S))).
    uint32_t s[8], x[16], y[16];
    for (int j = 0; j < 4; ++j) {
        s[2 * j] = b[j];
        s[2 * j + 1] = a[j];
    }
    to_units(s, x);
    apply_units<kPsi12>(x, y);
    for (int i = 0; i < 8; ++i) {
        y[2 * i] ^= m[i] & 0xffffu;
        y[2 * i + 1] ^= m[i] >> 16;
    }
    apply_units<kPsi1>(y, x);
    for (int i = 0; i < 8; ++i) {
        x[2 * i] ^= h[i] & 0xffffu;
        x[2 * i + 1] ^= h[i] >> 16;
    }
    apply_units<kPsi61>(x, y);
    for (int i = 0; i < 8; ++i) H[i] = y[2 * i] | (y[2 * i + 1] << 16);
}

uint32_t R34_11_1994_add(int n, uint8_t *acc, const uint8_t *x) noexcept {
    uint32_t c = 0;
    for (int j = 0; j < n; ++j) {
        const uint32_t t = static_cast<uint32_t>(acc[j]) + x[j] + c;
        acc[j] = static_cast<uint8_t>(t);
        c = t >> 8;
    }
    return c;
}

}  // namespace tavel::hash
