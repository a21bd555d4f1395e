// Placeholders until the functions of this subsystem land; delete entries as they do.
#include "tavel.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear(LR34_10_1994_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_parms(LR34_10_1994_ctx *ctx, Random_ctx *rng, const void *p, int32_t p_len, const void *q, int32_t q_len, const void *a) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_parms(LR34_10_1994_ctx *ctx, void *p_out, int32_t *p_len_out, void *q_out, int32_t *q_len_out, void *a_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_gen_secret_key(LR34_10_1994_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_gen_public_key(LR34_10_1994_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_secret_key(LR34_10_1994_ctx *ctx, void *key_out, int32_t *len_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_public_key(LR34_10_1994_ctx *ctx, void *key_out, int32_t *len_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_secret_key(LR34_10_1994_ctx *ctx, const void *key) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_public_key(LR34_10_1994_ctx *ctx, const void *key) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear_secret_key(LR34_10_1994_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear_public_key(LR34_10_1994_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_sign(LR34_10_1994_ctx *ctx, const void *hash, void *sig_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_verify(LR34_10_1994_ctx *ctx, const void *hash, const void *sig) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LSign(LR34_10_1994_ctx *ctx, uint32_t *buf) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LCheck(LR34_10_1994_ctx *ctx, uint32_t *buf) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear(LDH_PKA_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_set_parms(LDH_PKA_ctx *ctx, Random_ctx *rng, const void *p, int32_t p_len, const void *g) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_parms(LDH_PKA_ctx *ctx, void *p_out, int32_t *p_len_out, void *g_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_secret_key(LDH_PKA_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_public_key(LDH_PKA_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_secret_key(LDH_PKA_ctx *ctx, void *key_out, int32_t *len_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_public_key(LDH_PKA_ctx *ctx, void *key_out, int32_t *len_out) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_set_secret_key(LDH_PKA_ctx *ctx, const void *key) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear_secret_key(LDH_PKA_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear_public_key(LDH_PKA_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_mutual_key(LDH_PKA_ctx *ctx, const void *peer, void *key_out) { return 0; }

}  // extern "C"
