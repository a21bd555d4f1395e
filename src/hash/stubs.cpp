// Placeholders until the functions of this subsystem land; delete entries as they do.
#include "tavel.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_init(R34_11_1994_ctx *ctx, G28147_1989_sbox *sbox, Random_ctx *rng, const void *start) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_clear(R34_11_1994_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_update(R34_11_1994_ctx *ctx, const void *data, int32_t nbytes) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_final(R34_11_1994_ctx *ctx, void *out) { return 0; }

}  // extern "C"
