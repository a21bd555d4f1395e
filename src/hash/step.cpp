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

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_HASH_NOINLINE __attribute__((noinline))
#define TAVEL_HASH_INLINE inline __attribute__((always_inline))
// Hides the value of p from the optimiser: loads through it are not merged
// with earlier ones, so each key word is read where it is used instead of
// being held in a register (and spilled) across rounds.
#define TAVEL_HASH_FRESH(p) __asm__("" : "+r"(p))
#elif defined(_MSC_VER)
#define TAVEL_HASH_NOINLINE __declspec(noinline)
#define TAVEL_HASH_INLINE __forceinline
#define TAVEL_HASH_FRESH(p) ((void)0)
#else
#define TAVEL_HASH_NOINLINE
#define TAVEL_HASH_INLINE inline
#define TAVEL_HASH_FRESH(p) ((void)0)
#endif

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

// f(x) = ROTL11(S(x)) with the four table offsets as address displacements
// and the four lookups combined as a balanced tree.
TAVEL_HASH_INLINE uint32_t round_f(const uint32_t *T, uint32_t x) noexcept {
    const uint32_t s = (T[x >> 24] ^ T[256 + static_cast<std::size_t>((x >> 16) & 0xffu)]) ^
                       (T[512 + static_cast<std::size_t>((x >> 8) & 0xffu)] ^
                        T[768 + static_cast<std::size_t>(x & 0xffu)]);
    return cipher::rotl11(s);
}

// One round in all four lanes: y_j ^= f(x_j + K_j[w]).
#define TAVEL_HASH_ROUND(x, y, w)              \
    y##0 ^= round_f(T, x##0 + k[w]);           \
    y##1 ^= round_f(T, x##1 + k[8 + (w)]);     \
    y##2 ^= round_f(T, x##2 + k[16 + (w)]);    \
    y##3 ^= round_f(T, x##3 + k[24 + (w)])
#define TAVEL_HASH_FWD8                                                              \
    TAVEL_HASH_FRESH(k);                                                             \
    TAVEL_HASH_ROUND(a, b, 0); TAVEL_HASH_ROUND(b, a, 1); TAVEL_HASH_ROUND(a, b, 2); \
    TAVEL_HASH_ROUND(b, a, 3); TAVEL_HASH_ROUND(a, b, 4); TAVEL_HASH_ROUND(b, a, 5); \
    TAVEL_HASH_ROUND(a, b, 6); TAVEL_HASH_ROUND(b, a, 7)

// s = E(K_j, part j of h) for j = 0..3, the four encryptions in lockstep,
// written out in full so that the eight block words stay in registers. Kept
// out of line: the 32 key words are then read as memory operands instead of
// being spread over registers and spilled.
TAVEL_HASH_NOINLINE void encrypt_parts(const uint32_t *T, const uint32_t *k, const uint32_t h[8],
                                       uint32_t s[8]) noexcept {
    uint32_t a0 = h[0], b0 = h[1], a1 = h[2], b1 = h[3], a2 = h[4], b2 = h[5], a3 = h[6],
             b3 = h[7];
    TAVEL_HASH_FWD8;
    TAVEL_HASH_FWD8;
    TAVEL_HASH_FWD8;
    TAVEL_HASH_FRESH(k);
    TAVEL_HASH_ROUND(a, b, 7); TAVEL_HASH_ROUND(b, a, 6); TAVEL_HASH_ROUND(a, b, 5);
    TAVEL_HASH_ROUND(b, a, 4); TAVEL_HASH_ROUND(a, b, 3); TAVEL_HASH_ROUND(b, a, 2);
    TAVEL_HASH_ROUND(a, b, 1); TAVEL_HASH_ROUND(b, a, 0);
    s[0] = b0; s[1] = a0; s[2] = b1; s[3] = a1;
    s[4] = b2; s[5] = a2; s[6] = b3; s[7] = a3;
}

#undef TAVEL_HASH_FWD8
#undef TAVEL_HASH_ROUND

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

    // Encryption of the four 64-bit parts of H, part j under key K(j+1).
    uint32_t s[8], x[16], y[16];
    encrypt_parts(T, &k[0][0], h, s);

    // Mixing: psi^61(H ^ psi(M ^ psi^12(S))).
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
