// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/*
 * tavel: GOST 28147-89, GOST R 34.11-94, GOST R 34.10-94 and GOST R 34.10-2001
 * through a flat C interface.
 *
 * Conventions shared by every function:
 *  - Every context record is allocated by the caller. Clear it (the type's
 *    _clear function) before its first init; clear it again when done: clear
 *    zeroes every byte, keys and masks included.
 *  - Keys, initial values, cipher blocks and multi-precision numbers cross the
 *    interface as strings of big-endian 32-bit words, most significant word
 *    first. Exceptions: Tavel_R34_11_1994_final writes the hash least
 *    significant byte first, Tavel_FillByRandom_ writes generator words in
 *    host (little-endian) order.
 *  - A context keeps the pointers to its Random_ctx and substitution box
 *    record from init until clear: they must stay valid and unmoved.
 *  - One thread at a time per context, per Random_ctx and per substitution box
 *    record. Distinct records may be used on different threads at once.
 *  - Functions test, in this order: required pointers (15), supported lengths
 *    (16), state (1, 14, 2), key presence (3, 4). A failed test changes
 *    nothing and draws nothing from the generator.
 */
#ifndef TAVEL_H
#define TAVEL_H

/* The version of this header and of the library built from it. */
#define TAVEL_VERSION_MAJOR 0
#define TAVEL_VERSION_MINOR 2
#define TAVEL_VERSION_PATCH 0

#include <stdint.h>

#if defined(TAVEL_STATIC)
#  define TAVEL_API
#  define TAVEL_CALL
#elif defined(_WIN32)
#  if defined(TAVEL_BUILDING)
#    define TAVEL_API __declspec(dllexport)
#  else
#    define TAVEL_API __declspec(dllimport)
#  endif
#  define TAVEL_CALL __cdecl
#else
#  if defined(TAVEL_BUILDING)
#    define TAVEL_API __attribute__((visibility("default")))
#  else
#    define TAVEL_API
#  endif
#  define TAVEL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ------------------------------------------------------ */
#define TAVEL_OK               0  /* success */
#define TAVEL_ALREADY_INIT     1  /* the context's initialised flag is already set */
#define TAVEL_NOT_INIT         2  /* the context is not initialised */
#define TAVEL_NO_KEY           3  /* the key that the operation needs is not present */
#define TAVEL_KEY_PRESENT      4  /* the key to be set or generated is already present */
#define TAVEL_SIG_MISMATCH     5  /* the signature is in range but does not verify */
#define TAVEL_SIG_FIRST_ZERO   6  /* r is zero */
#define TAVEL_SIG_SECOND_ZERO  7  /* s is zero */
#define TAVEL_SIG_FIRST_RANGE  8  /* r is not below q */
#define TAVEL_SIG_SECOND_RANGE 9  /* s is not below q */
#define TAVEL_FILE_OPEN        10 /* the named file cannot be opened for binary reading */
#define TAVEL_FILE_SEEK        11 /* the file's length cannot be determined */
#define TAVEL_FILE_READ        12 /* a read delivered fewer bytes than requested */
#define TAVEL_FILE_CLOSE       13 /* closing the file failed */
#define TAVEL_BAD_MAGIC        14 /* the context's magic is not the value of its type */
#define TAVEL_NULL_ARG         15 /* a required pointer argument is null */
#define TAVEL_BAD_LENGTH       16 /* a length argument has an unsupported value */
#define TAVEL_BAD_PARAMETER    17 /* a parameter or a peer's public value is not usable */

/* ---- Magic values ------------------------------------------------------ */
#define TAVEL_MAGIC_GAMMA       0x9abcdef1u
#define TAVEL_MAGIC_GAMMA_OFB   0x9abcdef2u
#define TAVEL_MAGIC_MAC         0x9abcdef3u
#define TAVEL_MAGIC_HASH        0x9abcdef4u
#define TAVEL_MAGIC_R34_10_1994 0x9abcdef5u
#define TAVEL_MAGIC_LDH_PKA     0x9abcdef6u
#define TAVEL_MAGIC_BLOCK       0x9abcdef7u
#define TAVEL_MAGIC_R34_10_2001 0x9abcdef7u

/* Flags of the signature and key agreement contexts. */
#define TAVEL_FLAG_PARMS      0x1u
#define TAVEL_FLAG_SECRET_KEY 0x2u
#define TAVEL_FLAG_PUBLIC_KEY 0x4u

/* Flags of LCuPoint. */
#define LCU_MONTGOMERY 0x80u
#define LCU_Z_ONE      0x01u

/* ---- Records ----------------------------------------------------------- */

/* Random generator: zero-fill before first use; it seeds itself on its first draw. */
typedef struct Random_ctx {
    uint32_t gen[8];       /* lanes: 16-bit value (low half), 16-bit carry (high half) */
    uint32_t saved_gen[8]; /* gen as it was before the last Tavel_ForceRandom_ */
    uint32_t lfsr;         /* shift register, used only while seeding */
    uint32_t stop_nibble;  /* 0..15, used only while seeding */
    int16_t seeded;        /* 0: seeds at the next draw */
    int16_t saved_seeded;  /* seeded as it was before the last Tavel_ForceRandom_ */
} Random_ctx;

/* Substitution boxes: fill rows (K8 first, K1 last, entries 0..15); init expands lookup. */
typedef struct G28147_1989_sbox {
    uint8_t rows[8][16];
    uint32_t lookup[4][256];
} G28147_1989_sbox;

/* A 256-bit key held as key minus mask, beside the mask: K[i] = masked[i] + mask[i]. */
typedef struct masked_key {
    uint32_t masked[8];
    uint32_t mask[8];
} masked_key;

typedef struct G28147_1989_block_ctx {
    uint32_t magic;
    masked_key key;
    uint32_t initialised;
    Random_ctx *rng;
    G28147_1989_sbox *sbox;
} G28147_1989_block_ctx;

typedef struct G28147_1989_gamma_ctx {
    uint32_t magic;
    masked_key key;
    uint32_t acc_n3;
    uint32_t acc_n4;
    uint8_t gamma[8];
    int32_t gamma_pos;
    uint32_t initialised;
    Random_ctx *rng;
    G28147_1989_sbox *sbox;
} G28147_1989_gamma_ctx;

typedef struct G28147_1989_gamma_ofb_ctx {
    uint32_t magic;
    masked_key key;
    uint8_t feedback[8];
    uint8_t gamma[8];
    int32_t gamma_pos;
    uint32_t initialised;
    Random_ctx *rng;
    G28147_1989_sbox *sbox;
} G28147_1989_gamma_ofb_ctx;

typedef struct G28147_1989_mac_ctx {
    uint32_t magic;
    masked_key key;
    uint8_t block[8];
    uint32_t state[2];
    int32_t fill;
    uint32_t initialised;
    Random_ctx *rng;
    G28147_1989_sbox *sbox;
} G28147_1989_mac_ctx;

typedef struct R34_11_1994_ctx {
    uint32_t magic;
    uint8_t block[32];
    uint32_t chain[8];
    uint8_t sum[32];
    uint32_t count;       /* low 32 bits of the byte count of processed blocks */
    int32_t fill;
    uint32_t initialised;
    Random_ctx *rng;
    G28147_1989_sbox *sbox;
    uint32_t count_high;  /* high 32 bits of the byte count */
} R34_11_1994_ctx;

typedef struct LR34_10_1994_ctx {
    uint32_t magic;
    masked_key secret_key;
    uint32_t public_key[64]; /* y in Montgomery form */
    uint32_t p[65];          /* p, then its Montgomery constant word */
    uint32_t q[9];           /* q, then its Montgomery constant word */
    uint32_t a[64];
    uint32_t a_mont[64];
    int32_t p_len;
    int32_t q_len;
    uint32_t flags;
    Random_ctx *rng;
} LR34_10_1994_ctx;

typedef struct LDH_PKA_ctx {
    uint32_t magic;
    uint32_t secret_key[64]; /* x, plain */
    uint32_t public_key[64]; /* y in Montgomery form */
    uint32_t p[65];
    uint32_t g[64];
    uint32_t g_mont[64];
    int32_t p_len;
    uint32_t flags;
    Random_ctx *rng;
} LDH_PKA_ctx;

typedef struct LCuPoint {
    uint32_t X[8];
    uint32_t Y[8];
    uint32_t Z[8];
    uint32_t flags;
} LCuPoint;

typedef struct LR34_10_2001_ctx {
    uint32_t magic;
    masked_key secret_key;
    LCuPoint public_key;
    uint32_t a_mont[8];
    uint32_t b_mont[8];
    uint32_t p[9];
    uint32_t p_r2[8];
    uint32_t q[9];
    uint32_t q_r2[8];
    uint32_t q_wide[9];
    uint32_t q_r[8];
    uint32_t q_wide_r[8];
    LCuPoint base;
    uint32_t half_mont[8];
    int32_t p_len;
    int32_t q_len;
    uint32_t flags;
    Random_ctx *rng;
    uint32_t curve_kind; /* fast paths the curve admits, filled by set_parms */
} LR34_10_2001_ctx;

/* ---- Frame utilities --------------------------------------------------- */
/* htonl/htons reverse the bytes unconditionally. On POSIX systems the C
 * library's functions of the same names give the same results; the
 * declarations are left to <arpa/inet.h> there unless TAVEL_DECLARE_HTON is
 * defined. On Windows, winsock declares its own (stdcall) htonl/htons: when
 * <winsock.h> or <winsock2.h> comes first, these declarations are skipped;
 * include tavel.h after winsock, or define TAVEL_NO_HTON_DECL. */
#if (defined(_WIN32) || defined(TAVEL_DECLARE_HTON)) && !defined(TAVEL_NO_HTON_DECL) && \
    !defined(_WINSOCKAPI_) && !defined(_WINSOCK2API_)
TAVEL_API uint32_t TAVEL_CALL htonl(uint32_t x);
TAVEL_API uint16_t TAVEL_CALL htons(uint16_t x);
#endif
TAVEL_API uint32_t TAVEL_CALL rdtick(void);

/* ---- Random numbers ---------------------------------------------------- */
TAVEL_API int TAVEL_CALL Tavel_FillByRandom_(Random_ctx *ctx, void *out, int32_t nbytes);
TAVEL_API int TAVEL_CALL Tavel_Random_Fill(Random_ctx *ctx, void *out, int32_t nbytes);
TAVEL_API void TAVEL_CALL Tavel_ForceRandom_(Random_ctx *ctx, uint32_t w0, uint32_t w1,
                                             uint32_t w2, uint32_t w3, uint32_t w4,
                                             uint32_t w5, uint32_t w6, uint32_t w7,
                                             signed char flag);
TAVEL_API int TAVEL_CALL Tavel_Gen_SecretKey_(Random_ctx *ctx, void *out, int32_t nblocks);

/* ---- GOST 28147-89 ----------------------------------------------------- */
/* One block, 32 encryption rounds, plain key; lookup is the expanded tables of an sbox. */
TAVEL_API void TAVEL_CALL Tavel__GOSTE_(const uint32_t *lookup, const uint32_t *key,
                                        const uint32_t *in, uint32_t *out);

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_init(G28147_1989_block_ctx *ctx,
                                                      G28147_1989_sbox *sbox, Random_ctx *rng,
                                                      const void *key);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_clear(G28147_1989_block_ctx *ctx);
/* in and out hold nblocks x 8 bytes; in == out is allowed, partial overlap is not. */
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_encrypt(G28147_1989_block_ctx *ctx,
                                                         const void *in, void *out,
                                                         int32_t nblocks);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_block_decrypt(G28147_1989_block_ctx *ctx,
                                                         const void *in, void *out,
                                                         int32_t nblocks);

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_init(G28147_1989_gamma_ctx *ctx,
                                                      G28147_1989_sbox *sbox, Random_ctx *rng,
                                                      const void *key, const void *iv);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_clear(G28147_1989_gamma_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_crypt(G28147_1989_gamma_ctx *ctx,
                                                       const void *in, void *out,
                                                       int32_t nbytes);

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_init(G28147_1989_gamma_ofb_ctx *ctx,
                                                          G28147_1989_sbox *sbox,
                                                          Random_ctx *rng, const void *key,
                                                          const void *iv);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_clear(G28147_1989_gamma_ofb_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_encrypt(G28147_1989_gamma_ofb_ctx *ctx,
                                                             const void *in, void *out,
                                                             int32_t nbytes);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_gamma_ofb_decrypt(G28147_1989_gamma_ofb_ctx *ctx,
                                                             const void *in, void *out,
                                                             int32_t nbytes);

TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_init(G28147_1989_mac_ctx *ctx,
                                                    G28147_1989_sbox *sbox, Random_ctx *rng,
                                                    const void *key, const void *iv);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_clear(G28147_1989_mac_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_update(G28147_1989_mac_ctx *ctx,
                                                      const void *data, int32_t nbytes);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_final(G28147_1989_mac_ctx *ctx, void *mac);
TAVEL_API int TAVEL_CALL Tavel_G28147_1989_mac_file_const(const char *filename, void *mac);

/* ---- GOST R 34.11-94 --------------------------------------------------- */
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_init(R34_11_1994_ctx *ctx, G28147_1989_sbox *sbox,
                                                Random_ctx *rng, const void *start);
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_clear(R34_11_1994_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_update(R34_11_1994_ctx *ctx, const void *data,
                                                  int32_t nbytes);
TAVEL_API int TAVEL_CALL Tavel_R34_11_1994_final(R34_11_1994_ctx *ctx, void *out);

/* ---- GOST R 34.10-94 --------------------------------------------------- */
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear(LR34_10_1994_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_parms(LR34_10_1994_ctx *ctx, Random_ctx *rng,
                                                      const void *p, int32_t p_len,
                                                      const void *q, int32_t q_len,
                                                      const void *a);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_parms(LR34_10_1994_ctx *ctx, void *p_out,
                                                      int32_t *p_len_out, void *q_out,
                                                      int32_t *q_len_out, void *a_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_gen_secret_key(LR34_10_1994_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_gen_public_key(LR34_10_1994_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_secret_key(LR34_10_1994_ctx *ctx,
                                                           void *key_out, int32_t *len_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_public_key(LR34_10_1994_ctx *ctx,
                                                           void *key_out, int32_t *len_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_secret_key(LR34_10_1994_ctx *ctx,
                                                           const void *key);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_public_key(LR34_10_1994_ctx *ctx,
                                                           const void *key);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear_secret_key(LR34_10_1994_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear_public_key(LR34_10_1994_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_sign(LR34_10_1994_ctx *ctx, const void *hash,
                                                 void *sig_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_verify(LR34_10_1994_ctx *ctx, const void *hash,
                                                   const void *sig);
/* Building blocks: buf is 24 host-order words (h, r, s); no argument tests. */
TAVEL_API int TAVEL_CALL Tavel_LSign(LR34_10_1994_ctx *ctx, uint32_t *buf);
TAVEL_API int TAVEL_CALL Tavel_LCheck(LR34_10_1994_ctx *ctx, uint32_t *buf);

/* ---- Discrete-logarithm key agreement ---------------------------------- */
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear(LDH_PKA_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_set_parms(LDH_PKA_ctx *ctx, Random_ctx *rng,
                                                 const void *p, int32_t p_len, const void *g);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_parms(LDH_PKA_ctx *ctx, void *p_out,
                                                 int32_t *p_len_out, void *g_out);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_secret_key(LDH_PKA_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_public_key(LDH_PKA_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_secret_key(LDH_PKA_ctx *ctx, void *key_out,
                                                      int32_t *len_out);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_public_key(LDH_PKA_ctx *ctx, void *key_out,
                                                      int32_t *len_out);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_set_secret_key(LDH_PKA_ctx *ctx, const void *key);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear_secret_key(LDH_PKA_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear_public_key(LDH_PKA_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_mutual_key(LDH_PKA_ctx *ctx, const void *peer,
                                                      void *key_out);

/* ---- GOST R 34.10-2001 ------------------------------------------------- */
/* Curve building blocks: ctx must hold parameters; no argument tests. */
TAVEL_API uint32_t TAVEL_CALL Tavel_LIntToMont(const LR34_10_2001_ctx *ctx, LCuPoint *point);
TAVEL_API uint32_t TAVEL_CALL Tavel_LMontToInt(const LR34_10_2001_ctx *ctx, LCuPoint *point);
TAVEL_API int TAVEL_CALL Tavel_LCuDub(const LR34_10_2001_ctx *ctx, LCuPoint *point);
TAVEL_API int TAVEL_CALL Tavel_LCuAdd(const LR34_10_2001_ctx *ctx, LCuPoint *point,
                                      const LCuPoint *other);
TAVEL_API int TAVEL_CALL Tavel_LCuPower(const LCuPoint *base, const uint32_t *k,
                                        LCuPoint *result, const LR34_10_2001_ctx *ctx);

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear(LR34_10_2001_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_parms(LR34_10_2001_ctx *ctx, Random_ctx *rng,
                                                      const void *p, int32_t p_len,
                                                      const void *q, int32_t q_len,
                                                      const void *a, const void *b,
                                                      const LCuPoint *base);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_parms(LR34_10_2001_ctx *ctx, void *p_out,
                                                      int32_t *p_len_out, void *q_out,
                                                      int32_t *q_len_out, void *a_out,
                                                      void *b_out, LCuPoint *base_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_secret_key(LR34_10_2001_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_public_key(LR34_10_2001_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_secret_key(LR34_10_2001_ctx *ctx,
                                                           void *key_out, int32_t *len_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_public_key(LR34_10_2001_ctx *ctx,
                                                           LCuPoint *point_out,
                                                           int32_t *len_out);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_secret_key(LR34_10_2001_ctx *ctx,
                                                           const void *key);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_public_key(LR34_10_2001_ctx *ctx,
                                                           const LCuPoint *point);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear_secret_key(LR34_10_2001_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear_public_key(LR34_10_2001_ctx *ctx);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_sign(LR34_10_2001_ctx *ctx, const void *hash,
                                                 void *sig);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_verify(LR34_10_2001_ctx *ctx, const void *hash,
                                                   const void *sig);
TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_mutual_key(LR34_10_2001_ctx *ctx,
                                                           const LCuPoint *peer,
                                                           LCuPoint *out);

/* ---- Self tests: 0 on success, 1 on a mismatch ------------------------- */
TAVEL_API int TAVEL_CALL Tavel_TestCryptoFunctions_(void);
TAVEL_API int TAVEL_CALL Tavel_TestSignFunctions_(int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* TAVEL_H */
