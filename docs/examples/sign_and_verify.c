// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/*
 * Using tavel from C: hash a message with GOST R 34.11-94, sign the hash with
 * GOST R 34.10-2001 on the built-in curve and verify it from a second context,
 * check the standard's own example signature, and make a round trip through
 * the GOST 28147-89 gamma mode.
 *
 * Build against an installed tavel (see CMakeLists.txt beside this file) or by
 * hand:  cc -std=c99 -I<prefix>/include sign_and_verify.c -L<prefix>/lib -ltavel
 *
 * Exit status 0 when every step gives the expected result.
 */
#include <stdio.h>
#include <string.h>

#include <tavel.h>

/* The test parameter set of GOST R 34.11-94 (id-GostR3411-94-TestParamSet),
 * stored K8 first and K1 last as G28147_1989_sbox.rows expects. */
static const uint8_t test_rows[8][16] = {
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},  /* K8 */
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},  /* K7 */
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},  /* K6 */
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},  /* K5 */
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},  /* K4 */
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},  /* K3 */
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},  /* K2 */
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},  /* K1 */
};

/* The standard's 32-byte example message and its hash under the test set,
 * in the order Tavel_R34_11_1994_final writes it (least significant byte first). */
static const char message[] = "This is message, length=32 bytes";
static const char message_hash[] =
    "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa";

/* The signature example of GOST R 34.10-2001 on the built-in curve: public
 * key (x, y), hash value e and signature (r, s), all big-endian. */
static const char example_qx[] = "7F2B49E270DB6D90D8595BEC458B50C58585BA1D4E9B788F6689DBD8E56FD80B";
static const char example_qy[] = "26F1B489D6701DD185C8413A977B3CBBAF64D1C593D26627DFFB101A87FF77DA";
static const char example_e[] = "2DFBC1B372D89A1188C09C52E0EEC61FCE52032AB1022E8E67ECE6672B043EE5";
static const char example_r[] = "41AA28D2F1AB148280CD9ED56FEDA41974053554A42767B83AD043FD39DC0493";
static const char example_s[] = "01456C64BA4642A1653C235A98A60249BCD6D3F746B631DF928014F6C5BF9C40";

static int failures = 0;

/* Zeroes memory through a volatile pointer, so the compiler keeps the stores. */
static void wipe(void *p, size_t n) {
    volatile unsigned char *b = (volatile unsigned char *)p;
    while (n-- > 0) *b++ = 0;
}

static void from_hex(const char *hex, uint8_t *out, size_t n) {
    size_t i;
    for (i = 0; i < n; ++i) {
        unsigned v = 0;
        sscanf(hex + 2 * i, "%2x", &v);
        out[i] = (uint8_t)v;
    }
}

static void print_hex(const char *label, const uint8_t *b, size_t n) {
    size_t i;
    printf("%-10s ", label);
    for (i = 0; i < n; ++i) printf("%02x", b[i]);
    printf("\n");
}

/* Reports one step whose status should be `want`. */
static void check(const char *what, int status, int want) {
    if (status == want) {
        printf("ok         %s\n", what);
    } else {
        printf("FAILED     %s: status %d, expected %d\n", what, status, want);
        ++failures;
    }
}

/* Reports one step that compares bytes. */
static void expect(const char *what, int holds) {
    printf(holds ? "ok         %s\n" : "FAILED     %s\n", what);
    if (!holds) ++failures;
}

int main(void) {
    static Random_ctx rng;          /* zero-filled: seeds itself on its first draw */
    static G28147_1989_sbox sbox;   /* fill rows; every init expands the tables */
    R34_11_1994_ctx hash_ctx;
    LR34_10_2001_ctx signer, verifier;
    G28147_1989_gamma_ctx enc, dec;
    LCuPoint public_key;
    uint8_t hash[32], expected[32], sig[64];
    uint8_t key[32], iv[8], cipher[sizeof message - 1], plain[sizeof message - 1];
    int32_t len = 0;
    const int32_t n = (int32_t)(sizeof message - 1);

    memset(&rng, 0, sizeof rng);
    memcpy(sbox.rows, test_rows, sizeof sbox.rows);
    memset(&public_key, 0, sizeof public_key);
    memset(hash, 0, sizeof hash);
    memset(sig, 0, sizeof sig);

    /* 1. Hash the message. */
    Tavel_R34_11_1994_clear(&hash_ctx);
    check("hash init", Tavel_R34_11_1994_init(&hash_ctx, &sbox, &rng, NULL), TAVEL_OK);
    check("hash update", Tavel_R34_11_1994_update(&hash_ctx, message, n), TAVEL_OK);
    check("hash final", Tavel_R34_11_1994_final(&hash_ctx, hash), TAVEL_OK);
    Tavel_R34_11_1994_clear(&hash_ctx);
    print_hex("hash", hash, sizeof hash);
    from_hex(message_hash, expected, sizeof expected);
    expect("hash equals the standard's example", memcmp(hash, expected, 32) == 0);

    /* 2. A key pair on the built-in curve (null parameter pointers; q_len is 32). */
    Tavel_LR34_10_2001_clear(&signer);
    check("signer set_parms",
          Tavel_LR34_10_2001_set_parms(&signer, &rng, NULL, 0, NULL, 32, NULL, NULL, NULL),
          TAVEL_OK);
    check("gen_secret_key", Tavel_LR34_10_2001_gen_secret_key(&signer), TAVEL_OK);
    check("gen_public_key", Tavel_LR34_10_2001_gen_public_key(&signer), TAVEL_OK);

    /* 3. Sign the hash bytes exactly as final wrote them: sign reads them as one
     *    big-endian number, and verify reads them the same way. */
    check("sign", Tavel_LR34_10_2001_sign(&signer, hash, sig), TAVEL_OK);
    print_hex("r", sig, 32);
    print_hex("s", sig + 32, 32);

    /* 4. The verifier holds only the signer's public key. */
    check("get_public_key", Tavel_LR34_10_2001_get_public_key(&signer, &public_key, &len),
          TAVEL_OK);
    print_hex("public x", (const uint8_t *)public_key.X, 32);
    print_hex("public y", (const uint8_t *)public_key.Y, 32);
    Tavel_LR34_10_2001_clear(&verifier);
    check("verifier set_parms",
          Tavel_LR34_10_2001_set_parms(&verifier, &rng, NULL, 0, NULL, 32, NULL, NULL, NULL),
          TAVEL_OK);
    check("set_public_key", Tavel_LR34_10_2001_set_public_key(&verifier, &public_key), TAVEL_OK);
    check("verify", Tavel_LR34_10_2001_verify(&verifier, hash, sig), TAVEL_OK);
    hash[0] ^= 1;
    check("verify a changed hash", Tavel_LR34_10_2001_verify(&verifier, hash, sig),
          TAVEL_SIG_MISMATCH);
    hash[0] ^= 1;
    Tavel_LR34_10_2001_clear(&signer); /* zeroes the masked secret key */

    /* 5. The standard's example signature verifies under its public key. */
    Tavel_LR34_10_2001_clear(&verifier);
    Tavel_LR34_10_2001_set_parms(&verifier, &rng, NULL, 0, NULL, 32, NULL, NULL, NULL);
    memset(&public_key, 0, sizeof public_key); /* flags 0: an affine interface point */
    from_hex(example_qx, (uint8_t *)public_key.X, 32);
    from_hex(example_qy, (uint8_t *)public_key.Y, 32);
    from_hex(example_e, expected, 32);
    from_hex(example_r, sig, 32);
    from_hex(example_s, sig + 32, 32);
    check("set the example's public key",
          Tavel_LR34_10_2001_set_public_key(&verifier, &public_key), TAVEL_OK);
    check("verify the example's signature", Tavel_LR34_10_2001_verify(&verifier, expected, sig),
          TAVEL_OK);
    Tavel_LR34_10_2001_clear(&verifier);

    /* 6. Gamma mode: a fresh secret key and initial value, encryption with one
     *    context, decryption with another initialised alike. */
    Tavel_Gen_SecretKey_(&rng, key, 1);
    check("random iv", Tavel_Random_Fill(&rng, iv, (int32_t)sizeof iv), TAVEL_OK);
    Tavel_G28147_1989_gamma_clear(&enc);
    Tavel_G28147_1989_gamma_clear(&dec);
    check("gamma init (encrypt)", Tavel_G28147_1989_gamma_init(&enc, &sbox, &rng, key, iv),
          TAVEL_OK);
    check("gamma init (decrypt)", Tavel_G28147_1989_gamma_init(&dec, &sbox, &rng, key, iv),
          TAVEL_OK);
    wipe(key, sizeof key); /* the contexts hold the key masked */
    /* Any split into calls gives the same stream: 5 bytes, then the rest. */
    check("gamma encrypt", Tavel_G28147_1989_gamma_crypt(&enc, message, cipher, 5), TAVEL_OK);
    check("gamma encrypt", Tavel_G28147_1989_gamma_crypt(&enc, message + 5, cipher + 5, n - 5),
          TAVEL_OK);
    check("gamma decrypt", Tavel_G28147_1989_gamma_crypt(&dec, cipher, plain, n), TAVEL_OK);
    print_hex("ciphertext", cipher, sizeof cipher);
    expect("gamma round trip", memcmp(plain, message, sizeof plain) == 0);
    Tavel_G28147_1989_gamma_clear(&enc);
    Tavel_G28147_1989_gamma_clear(&dec);

    /* 7. The generator has served secrets: zero it. */
    wipe(&rng, sizeof rng);
    wipe(plain, sizeof plain);

    if (failures == 0) {
        printf("all steps passed\n");
        return 0;
    }
    printf("%d step(s) failed\n", failures);
    return 1;
}
