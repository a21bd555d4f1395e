// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The operating system's random source, mixed into the generator's seeding.
#include "frame.hpp"

#if defined(_WIN32)
#  include <windows.h>
#  include <bcrypt.h>
#else
#  include <cerrno>
#  include <sys/random.h>
#endif

namespace tavel {

bool os_random(void *buf, std::size_t n) noexcept {
#if defined(_WIN32)
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buf), static_cast<ULONG>(n),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#else
    auto *b = static_cast<unsigned char *>(buf);
    while (n > 0) {
        ssize_t got = getrandom(b, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        b += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
#endif
}

}  // namespace tavel
