// Placeholders until the functions of this subsystem land; delete entries as they do.
#include "tavel.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_init(G28147_1989_gamma_ctx *ctx, G28147_1989_sbox *sbox, Random_ctx *rng, const void *key, const void *iv) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_clear(G28147_1989_gamma_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_crypt(G28147_1989_gamma_ctx *ctx, const void *in, void *out, int32_t nbytes) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_init(G28147_1989_gamma_ofb_ctx *ctx, G28147_1989_sbox *sbox, Random_ctx *rng, const void *key, const void *iv) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_clear(G28147_1989_gamma_ofb_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_encrypt(G28147_1989_gamma_ofb_ctx *ctx, const void *in, void *out, int32_t nbytes) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_decrypt(G28147_1989_gamma_ofb_ctx *ctx, const void *in, void *out, int32_t nbytes) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_init(G28147_1989_mac_ctx *ctx, G28147_1989_sbox *sbox, Random_ctx *rng, const void *key, const void *iv) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_clear(G28147_1989_mac_ctx *ctx) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_update(G28147_1989_mac_ctx *ctx, const void *data, int32_t nbytes) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_final(G28147_1989_mac_ctx *ctx, void *mac) { return 0; }
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_file_const(const char *filename, void *mac) { return 0; }

}  // extern "C"
