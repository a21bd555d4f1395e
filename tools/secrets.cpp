// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Wiping of secrets: volatile stores the compiler keeps.
#include "cli.hpp"

namespace cli {

void wipe(void *p, size_t n) {
    volatile unsigned char *b = static_cast<volatile unsigned char *>(p);
    while (n--) *b++ = 0;
}

void wipe(std::string &s) {
    if (!s.empty()) wipe(&s[0], s.size());
    s.clear();
}

void wipe(std::vector<uint8_t> &v) {
    if (!v.empty()) wipe(v.data(), v.size());
    v.clear();
}

bool all_zero(const void *p, size_t n) {
    const auto *b = static_cast<const uint8_t *>(p);
    uint8_t acc = 0;
    for (size_t i = 0; i < n; ++i) acc |= b[i];
    return acc == 0;
}

}  // namespace cli
