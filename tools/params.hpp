// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Named parameter sets: the substitution boxes of GOST 28147-89 and
// GOST R 34.11-94, and the curves of GOST R 34.10-2001, by name and OID.
#pragma once

#include <string>

#include "tavel.h"

namespace cli {

struct SboxInfo {
    const char *name;          // "cryptopro-a"
    const char *oid;           // "1.2.643.2.2.31.1"
    const char *what;          // one line for the help and the errors
    const char *k[8];          // K1 first, as the standards list them: 16 hex digits each
};

struct CurveInfo {
    const char *name;  // "cryptopro-a"
    const char *oid;   // the public key parameter set
    // Big-endian hex of p, a, b, q and the base point; null p: the library's
    // built-in curve (the test parameter set).
    const char *p, *a, *b, *q, *x, *y;
    bool signs;        // GOST R 34.10-2001 with GOST R 34.11-94 (false: 2012 curves)
};

// By name or dotted OID; null when unknown.
const SboxInfo *find_sbox(const std::string &name_or_oid);
const CurveInfo *find_curve(const std::string &name_or_oid);
const SboxInfo &test_sbox();
const SboxInfo &cryptopro_hash_sbox();
const CurveInfo &test_curve();
// "test, cryptopro, ..." for messages.
std::string sbox_names();
std::string curve_names();

// Fills the record's rows (K8 first, as the library takes them) and zeroes its tables.
void fill_sbox(const SboxInfo &s, G28147_1989_sbox &out);
// Resolves --sbox (default: test); prints the error and returns null when unknown.
const SboxInfo *sbox_option(const std::string *value);

// Sets the curve's parameters into a cleared context; prints the error on failure.
bool set_curve(LR34_10_2001_ctx &ctx, Random_ctx &rng, const CurveInfo &c);

}  // namespace cli
