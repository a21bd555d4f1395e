// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The OpenSSL GOST engine, loaded and initialised once for every benchmark
// that uses it; null when it does not load. ENGINE_by_id finds it in
// OPENSSL_ENGINES when that is set (the i386 engine unpacked beside the
// 64-bit one), else in OpenSSL's own engine folder.
#pragma once

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/engine.h>

namespace tavel_bench {

inline ENGINE *gost_engine() {
    static ENGINE *e = [] {
        ENGINE *x = ENGINE_by_id("gost");
        if (x != nullptr && ENGINE_init(x) == 0) {
            ENGINE_free(x);
            x = nullptr;
        }
        return x;
    }();
    return e;
}

// The same with its key methods made the default, so that key generation
// and key parameters go through them.
inline ENGINE *gost_engine_pkeys() {
    static ENGINE *e = [] {
        ENGINE *x = gost_engine();
        if (x != nullptr) ENGINE_set_default(x, ENGINE_METHOD_PKEY_METHS | ENGINE_METHOD_PKEY_ASN1_METHS);
        return x;
    }();
    return e;
}

}  // namespace tavel_bench
