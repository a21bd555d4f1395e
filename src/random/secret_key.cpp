// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Secret values: random blocks whitened by simple replacement under a
// random key, handed out as big-endian words.
#include "../cipher/core.hpp"
#include "../cipher/sbox.hpp"
#include "../frame/frame.hpp"
#include "random.hpp"

namespace tavel::random {

void gen_secret_key(Random_ctx *ctx, void *out, int32_t nblocks) noexcept {
    if (nblocks < 0) nblocks = 0;  // a negative count is treated as zero
    // The built-in tables are constant (see sbox.hpp): nothing to expand.
    uint32_t key[8], blk[8];
    fill_words(ctx, key, 8);
    // One 256-bit value at a time: its four blocks drawn as host words (the
    // words fill_bytes would write least significant byte first) and
    // encrypted together.
    const uint32_t *T = cipher::default_lookup();
    auto *b = static_cast<uint8_t *>(out);
    for (int32_t i = 0; i < nblocks; ++i, b += 32) {
        fill_words(ctx, blk, 8);
        cipher::encrypt_blocks(T, key, blk, blk, 4);
        for (int j = 0; j < 8; ++j) store_be32(b + 4 * j, blk[j]);
    }
    wipe(blk, sizeof blk);
    wipe(key, sizeof key);
}

}  // namespace tavel::random

extern "C" TAVEL_API int TAVEL_CALL Tavel_Gen_SecretKey_(Random_ctx *ctx, void *out,
                                                        int32_t nblocks) {
    tavel::random::gen_secret_key(ctx, out, nblocks);
    return 0;
}
