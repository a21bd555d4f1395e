// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The OpenSSL GOST engine, loaded and initialised once for every benchmark
// that uses it; null when it does not load.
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

}  // namespace tavel_bench
