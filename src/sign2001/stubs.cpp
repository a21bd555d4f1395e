// Placeholders until the functions of this subsystem land; delete entries as they do.
#include "tavel.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

TAVEL_API uint32_t TAVEL_CALL Tavel_LIntToMont(const LR34_10_2001_ctx *ctx, LCuPoint *point) { return 0; }
TAVEL_API uint32_t TAVEL_CALL Tavel_LMontToInt(const LR34_10_2001_ctx *ctx, LCuPoint *point) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LCuDub(const LR34_10_2001_ctx *ctx, LCuPoint *point) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LCuAdd(const LR34_10_2001_ctx *ctx, LCuPoint *point, const LCuPoint *other) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LCuPower(const LCuPoint *base, const uint32_t *k, LCuPoint *result, const LR34_10_2001_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear(LR34_10_2001_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_parms(LR34_10_2001_ctx *ctx, Random_ctx *rng, const void *p, int32_t p_len, const void *q, int32_t q_len, const void *a, const void *b, const LCuPoint *base) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_parms(LR34_10_2001_ctx *ctx, void *p_out, int32_t *p_len_out, void *q_out, int32_t *q_len_out, void *a_out, void *b_out, LCuPoint *base_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_secret_key(LR34_10_2001_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_public_key(LR34_10_2001_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_secret_key(LR34_10_2001_ctx *ctx, void *key_out, int32_t *len_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_public_key(LR34_10_2001_ctx *ctx, LCuPoint *point_out, int32_t *len_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_secret_key(LR34_10_2001_ctx *ctx, const void *key) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_public_key(LR34_10_2001_ctx *ctx, const LCuPoint *point) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear_secret_key(LR34_10_2001_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear_public_key(LR34_10_2001_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_sign(LR34_10_2001_ctx *ctx, const void *hash, void *sig) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_verify(LR34_10_2001_ctx *ctx, const void *hash, const void *sig) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_mutual_key(LR34_10_2001_ctx *ctx, const LCuPoint *peer, LCuPoint *out) { return 0; }

}  // extern "C"
