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
    uint32_t key[8];
    fill_words(ctx, key, 8);
    fill_bytes(ctx, out, 32 * nblocks);

    const uint32_t *T = cipher::default_lookup();
    auto *b = static_cast<uint8_t *>(out);
    for (int32_t i = 0; i < 4 * nblocks; ++i, b += 8) {
        uint32_t blk[2] = {load_le32(b), load_le32(b + 4)};
        cipher::encrypt_block(T, key, blk, blk);
        store_be32(b, blk[0]);
        store_be32(b + 4, blk[1]);
        wipe(blk, sizeof blk);
    }
    wipe(key, sizeof key);
}

}  // namespace tavel::random

extern "C" TAVEL_API int TAVEL_CALL Tavel_Gen_SecretKey_(Random_ctx *ctx, void *out,
                                                        int32_t nblocks) {
    tavel::random::gen_secret_key(ctx, out, nblocks);
    return 0;
}
