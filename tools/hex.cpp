// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Hexadecimal text of bytes, and its strict decoding.
#include "cli.hpp"

namespace cli {

void append_hex(std::string &s, const void *p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
}

std::string to_hex(const void *p, size_t n) {
    std::string s;
    s.reserve(2 * n);
    append_hex(s, p, n);
    return s;
}

std::string hex_line(const void *p, size_t n) {
    std::string s;
    s.reserve(2 * n + 1);
    append_hex(s, p, n);
    s += '\n';
    return s;
}

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool from_hex(const std::string &text, std::vector<uint8_t> &out) {
    return from_hex(text.data(), text.size(), out);
}

bool from_hex(const char *text, size_t n, std::vector<uint8_t> &out) {
    wipe(out);
    if (n % 2 != 0) return false;
    out.resize(n / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = hex_value(text[2 * i]);
        int lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            wipe(out);
            return false;
        }
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

bool parse_hex_arg(const char *option, const std::string &text, size_t nbytes,
                   std::vector<uint8_t> &out) {
    for (char c : text) {
        if (hex_value(c) < 0) {
            error("%s: not a hexadecimal string (only the digits 0-9, a-f, A-F are allowed)",
                  option);
            return false;
        }
    }
    if (text.size() != 2 * nbytes) {
        error("%s: must be %zu bytes (%zu hex digits), got %zu hex digit%s", option, nbytes,
              2 * nbytes, text.size(), text.size() == 1 ? "" : "s");
        return false;
    }
    return from_hex(text, out);
}

}  // namespace cli
