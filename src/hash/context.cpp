// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The streaming hash context: init, clear, update, final.
//
// The byte count is 64 bits wide (count holds the low word, count_high the
// high word), so the length block carries the full bit length of any message
// such a count can hold.
//
// Update runs the step straight on the caller's buffer for every 32-byte block
// that is followed by more data and keeps only the last block (full or
// partial) in `block`. After every call each field, including the stale tail
// of `block`, equals what feeding the bytes one at a time would leave.
#include <cstring>

#include "../cipher/sbox.hpp"
#include "../frame/frame.hpp"
#include "hash.hpp"

namespace tavel::hash {
namespace {

constexpr uint32_t kMagic = TAVEL_MAGIC_HASH;

// Chain, sum and count held in locals while a run of blocks is processed.
struct Running {
    uint32_t h[8];
    uint32_t sum[8];
    uint64_t count;
};

inline void load_running(const R34_11_1994_ctx *ctx, Running &r) noexcept {
    for (int i = 0; i < 8; ++i) {
        r.h[i] = ctx->chain[i];
        r.sum[i] = load_le32(ctx->sum + 4 * i);
    }
    r.count = (static_cast<uint64_t>(ctx->count_high) << 32) | ctx->count;
}

inline void store_running(R34_11_1994_ctx *ctx, const Running &r) noexcept {
    for (int i = 0; i < 8; ++i) {
        ctx->chain[i] = r.h[i];
        store_le32(ctx->sum + 4 * i, r.sum[i]);
    }
    ctx->count = static_cast<uint32_t>(r.count);
    ctx->count_high = static_cast<uint32_t>(r.count >> 32);
}

// Steps in one call from which on looking for the wide tables of a known box
// (a comparison of the whole lookup tables, about as long as two steps save)
// pays for itself.
constexpr uint32_t kKnownFrom = 4;
// Steps in one call from which on the rotated tables pay for themselves.
constexpr uint32_t kRotatedFrom = 16;

inline void absorb(const uint32_t *T, Running &r, const uint8_t *blk) noexcept {
    uint32_t x[8];
    for (int i = 0; i < 8; ++i) x[i] = load_le32(blk + 4 * i);
    R34_11_1994_step(T, r.h, blk);
    add256(r.sum, x);
    r.count += 32;
}

inline void absorb(const rotated_tables &w, Running &r, const uint8_t *blk) noexcept {
    uint32_t x[8];
    for (int i = 0; i < 8; ++i) x[i] = load_le32(blk + 4 * i);
    step_rotated(w, r.h, blk);
    add256(r.sum, x);
    r.count += 32;
}


// Processes the held block, then every block of p[0..rem) that more data
// follows; returns the last block processed from p (null if none).
template <class Tables>
const uint8_t *absorb_run(const Tables &t, Running &r, const uint8_t *held, const uint8_t *&p,
                          uint32_t &rem) noexcept {
    absorb(t, r, held);
    const uint8_t *last = nullptr;
    while (rem > 32) {
        absorb(t, r, p);
        last = p;
        p += 32;
        rem -= 32;
    }
    return last;
}

// The fields a data call indexes or counts with hold what init and update
// can leave: `fill` 0..32, a byte count of whole blocks, and `fill` 0 only
// while nothing was received. Anything else is a corrupted record.
inline bool record_ok(const R34_11_1994_ctx *ctx) noexcept {
    if (ctx->fill < 0 || ctx->fill > 32 || (ctx->count & 31u) != 0) return false;
    return ctx->fill != 0 || (ctx->count == 0 && ctx->count_high == 0);
}

// The same with the wide tables of a known box, the blocks of p in one run.
const uint8_t *absorb_run(const wide_tables &w, Running &r, const uint8_t *held,
                          const uint8_t *&p, uint32_t &rem) noexcept {
    run_wide(w, r.h, r.sum, held, 1);
    const uint32_t n = (rem - 1) / 32;
    run_wide(w, r.h, r.sum, p, n);
    r.count += 32 * (static_cast<uint64_t>(n) + 1);
    p += 32 * n;
    rem -= 32 * n;
    return n != 0 ? p - 32 : nullptr;
}

// The long form: the rotated tables in a frame of this call's own, so that
// short updates do not reserve their room.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((noinline))
#endif
const uint8_t *absorb_long(const uint32_t *T, Running &r, const uint8_t *held,
                           const uint8_t *&p, uint32_t &rem) noexcept {
    rotated_tables w;
    make_rotated_tables(T, w);
    return absorb_run(w, r, held, p, rem);
}

}  // namespace
}  // namespace tavel::hash

using namespace tavel;

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_init(R34_11_1994_ctx *ctx, G28147_1989_sbox *sbox,
                                                Random_ctx *rng, const void *start) {
    if (sbox == nullptr) return TAVEL_NULL_ARG;
    cipher::expand_sbox(sbox->rows, sbox->lookup);
    if (ctx == nullptr || rng == nullptr) return TAVEL_NULL_ARG;
    if (int st = init_state_check(ctx, ctx->initialised, hash::kMagic)) return st;
    ctx->rng = rng;
    ctx->sbox = sbox;
    // Each start word is big-endian at the interface: byte 4i+k of H is byte 4i+3-k.
    const auto *sv = static_cast<const uint8_t *>(start);
    for (int i = 0; i < 8; ++i) ctx->chain[i] = sv != nullptr ? load_be32(sv + 4 * i) : 0;
    std::memset(ctx->sum, 0, sizeof ctx->sum);
    ctx->count = 0;
    ctx->count_high = 0;
    ctx->fill = 0;
    ctx->initialised = 1;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_clear(R34_11_1994_ctx *ctx) {
    return clear_ctx(ctx, hash::kMagic);
}

TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_update(R34_11_1994_ctx *ctx, const void *data,
                                                  int32_t nbytes) {
    if (ctx == nullptr || data == nullptr) return TAVEL_NULL_ARG;
    if (ctx->initialised != 1) return TAVEL_NOT_INIT;
    if (!hash::record_ok(ctx)) return TAVEL_BAD_PARAMETER;
    if (nbytes <= 0) return TAVEL_OK;

    const auto *p = static_cast<const uint8_t *>(data);
    auto rem = static_cast<uint32_t>(nbytes);
    auto fill = static_cast<uint32_t>(ctx->fill);

    // Top up the held block; it is processed only once a further byte exists.
    if (fill < 32) {
        const uint32_t take = rem < 32 - fill ? rem : 32 - fill;
        std::memcpy(ctx->block + fill, p, take);
        fill += take;
        p += take;
        rem -= take;
        if (rem == 0) {
            ctx->fill = static_cast<int32_t>(fill);
            return TAVEL_OK;
        }
    }

    const uint32_t *T = &ctx->sbox->lookup[0][0];
    hash::Running r;
    hash::load_running(ctx, r);
    const uint8_t *last;
    const uint32_t steps = (rem - 1) / 32 + 1;
    const hash::wide_tables *w =
        steps >= hash::kKnownFrom ? hash::known_wide_tables(ctx->sbox->rows, T) : nullptr;
    if (w != nullptr) {
        last = hash::absorb_run(*w, r, ctx->block, p, rem);
    } else if (steps >= hash::kRotatedFrom) {
        last = hash::absorb_long(T, r, ctx->block, p, rem);
    } else {
        last = hash::absorb_run(T, r, ctx->block, p, rem);
    }
    // 1..32 bytes are left. Byte-wise buffering would have them over the
    // last block processed, whose tail stays behind.
    std::memcpy(ctx->block, p, rem);
    if (last != nullptr) std::memcpy(ctx->block + rem, last + rem, 32 - rem);
    ctx->fill = static_cast<int32_t>(rem);
    hash::store_running(ctx, r);
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_final(R34_11_1994_ctx *ctx, void *out) {
    if (ctx == nullptr || out == nullptr) return TAVEL_NULL_ARG;
    if (ctx->initialised != 1) return TAVEL_NOT_INIT;
    if (!hash::record_ok(ctx)) return TAVEL_BAD_PARAMETER;

    const uint32_t *T = &ctx->sbox->lookup[0][0];
    uint32_t h[8];
    uint8_t sum[32];
    std::memcpy(h, ctx->chain, sizeof h);
    std::memcpy(sum, ctx->sum, sizeof sum);
    uint64_t total = (static_cast<uint64_t>(ctx->count_high) << 32) | ctx->count;

    // Two or three steps: too few for the known-box comparison to pay off.
    auto step = [&](const uint8_t *m) { hash::R34_11_1994_step(T, h, m); };
    const auto fill = static_cast<uint32_t>(ctx->fill);
    if (fill != 0) {
        std::memset(ctx->block + fill, 0, 32 - fill);
        step(ctx->block);
        uint32_t sw[8], bw[8];
        for (int i = 0; i < 8; ++i) {
            sw[i] = load_le32(sum + 4 * i);
            bw[i] = load_le32(ctx->block + 4 * i);
        }
        hash::add256(sw, bw);
        for (int i = 0; i < 8; ++i) store_le32(sum + 4 * i, sw[i]);
        total += fill;
    } else {
        // Nothing was received: one all-zero block (the sum is zero here).
        step(sum);
        total = 0;
    }

    // Length block: the bit length 8 * total, up to 67 bits.
    uint8_t len[32] = {};
    store_le32(len, static_cast<uint32_t>(total << 3));
    store_le32(len + 4, static_cast<uint32_t>(total >> 29));
    store_le32(len + 8, static_cast<uint32_t>(total >> 61));
    step(len);
    step(sum);

    auto *o = static_cast<uint8_t *>(out);
    for (int i = 0; i < 8; ++i) store_le32(o + 4 * i, h[i]);
    return TAVEL_OK;
}

}  // extern "C"
