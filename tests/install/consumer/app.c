// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
/* A program outside the project, built against an installed tavel. It is
 * compiled as C99 with warnings as errors, so it also checks that the public
 * header is valid C. */
#include <stdio.h>
#include <string.h>

#include <tavel.h>

int main(void) {
    static G28147_1989_sbox sbox;
    static Random_ctx rng;
    G28147_1989_block_ctx ctx;
    unsigned char key[32], plain[64], cipher[64], back[64];
    int r, i, j, failures = 0;

    /* Any eight permutations of 0..15 make a substitution box. */
    for (i = 0; i < 8; ++i)
        for (j = 0; j < 16; ++j) sbox.rows[i][j] = (uint8_t)((j * (2 * i + 1) + i) & 15);
    for (i = 0; i < 32; ++i) key[i] = (unsigned char)(i * 37 + 1);
    for (i = 0; i < 64; ++i) plain[i] = (unsigned char)i;

    memset(&ctx, 0, sizeof ctx);
    r = Tavel_G28147_1989_block_clear(&ctx);
    if (r == TAVEL_OK) r = Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, key);
    if (r == TAVEL_OK) r = Tavel_G28147_1989_block_encrypt(&ctx, plain, cipher, 8);
    if (r == TAVEL_OK) r = Tavel_G28147_1989_block_decrypt(&ctx, cipher, back, 8);
    Tavel_G28147_1989_block_clear(&ctx);
    if (r != TAVEL_OK || memcmp(plain, back, sizeof plain) != 0 ||
        memcmp(plain, cipher, sizeof plain) == 0) {
        printf("block mode round trip failed (status %d)\n", r);
        ++failures;
    }

    r = Tavel_Random_Fill(&rng, back, (int32_t)sizeof back);
    if (r != TAVEL_OK) {
        printf("Tavel_Random_Fill: status %d\n", r);
        ++failures;
    }
    if (Tavel_G28147_1989_block_init(NULL, &sbox, &rng, key) != TAVEL_NULL_ARG) {
        printf("null context not refused\n");
        ++failures;
    }
    if (failures == 0) printf("consumer OK\n");
    return failures != 0;
}
