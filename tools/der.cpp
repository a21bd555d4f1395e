// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// DER elements and PEM armour for key files.
#include "der.hpp"

#include <cstring>

#include "cli.hpp"

namespace cli::der {

Bytes tlv(uint8_t tag, const Bytes &content) {
    Bytes out;
    out.reserve(content.size() + 6);
    out.push_back(tag);
    size_t n = content.size();
    if (n < 0x80) {
        out.push_back(static_cast<uint8_t>(n));
    } else {
        uint8_t len[4];
        int k = 0;
        for (size_t v = n; v; v >>= 8) len[k++] = static_cast<uint8_t>(v);
        out.push_back(static_cast<uint8_t>(0x80 | k));
        while (k) out.push_back(len[--k]);
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &b : parts) out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes oid(const char *dotted) {
    std::vector<unsigned long> arcs;
    unsigned long v = 0;
    for (const char *c = dotted;; ++c) {
        if (*c == '.' || *c == 0) {
            arcs.push_back(v);
            v = 0;
            if (!*c) break;
        } else {
            v = v * 10 + static_cast<unsigned long>(*c - '0');
        }
    }
    Bytes body;
    body.push_back(static_cast<uint8_t>(arcs[0] * 40 + arcs[1]));
    for (size_t i = 2; i < arcs.size(); ++i) {
        uint8_t tmp[8];
        int k = 0;
        unsigned long a = arcs[i];
        do {
            tmp[k++] = static_cast<uint8_t>(a & 0x7f);
            a >>= 7;
        } while (a);
        while (k) {
            --k;
            body.push_back(static_cast<uint8_t>(tmp[k] | (k ? 0x80 : 0)));
        }
    }
    return tlv(kOid, body);
}

std::string oid_text(const uint8_t *p, size_t n) {
    if (n == 0 || p[n - 1] & 0x80) return "";
    std::string s;
    unsigned long v = 0;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        if (v > (~0ul >> 8)) return "";
        v = v << 7 | (p[i] & 0x7f);
        if (p[i] & 0x80) continue;
        if (first) {
            unsigned long top = v < 80 ? v / 40 : 2;
            s += std::to_string(top);
            v -= 40 * top;
            first = false;
        }
        s += '.';
        s += std::to_string(v);
        v = 0;
    }
    return s;
}

bool Reader::get(uint8_t tag, Reader &out) {
    if (n < 2 || p[0] != tag) return false;
    size_t len = p[1], hdr = 2;
    if (len & 0x80) {
        size_t k = len & 0x7f;
        if (k == 0 || k > 3 || n < 2 + k) return false;
        len = 0;
        for (size_t i = 0; i < k; ++i) len = len << 8 | p[2 + i];
        if (len < 0x80) return false;  // not the shortest form
        hdr = 2 + k;
    }
    if (len > n - hdr) return false;
    out.p = p + hdr;
    out.n = len;
    p += hdr + len;
    n -= hdr + len;
    return true;
}

bool Reader::get_oid(std::string &dotted) {
    Reader r{};
    if (!get(kOid, r)) return false;
    dotted = oid_text(r.p, r.n);
    return !dotted.empty();
}

namespace {
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64_value(char c) {
    const char *f = c ? std::strchr(kB64, c) : nullptr;
    return f ? static_cast<int>(f - kB64) : -1;
}
}  // namespace

std::string pem(const char *label, const Bytes &der) {
    // Reserved once, so that growing leaves no copy of a secret key behind.
    std::string out;
    out.reserve(2 * std::strlen(label) + 32 + der.size() / 3 * 4 + der.size() / 48 + 8);
    out += "-----BEGIN ";
    out += label;
    out += "-----\n";
    std::string line;
    line.reserve(64);
    for (size_t i = 0; i < der.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(der[i]) << 16;
        if (i + 1 < der.size()) v |= static_cast<uint32_t>(der[i + 1]) << 8;
        if (i + 2 < der.size()) v |= der[i + 2];
        line += kB64[v >> 18 & 63];
        line += kB64[v >> 12 & 63];
        line += i + 1 < der.size() ? kB64[v >> 6 & 63] : '=';
        line += i + 2 < der.size() ? kB64[v & 63] : '=';
        if (line.size() == 64) {
            out += line;
            out += '\n';
            wipe(line);
        }
    }
    if (!line.empty()) {
        out += line;
        out += '\n';
    }
    wipe(line);
    out += "-----END ";
    out += label;
    out += "-----\n";
    return out;
}

bool unpem(const std::string &text, std::string &label, Bytes &der) {
    wipe(der);
    size_t b = text.find("-----BEGIN ");
    if (b == std::string::npos) return false;
    size_t le = text.find("-----", b + 11);
    if (le == std::string::npos) return false;
    label = text.substr(b + 11, le - (b + 11));
    std::string end = "-----END ";
    end += label;
    end += "-----";
    size_t body = le + 5, e = text.find(end, body);
    if (e == std::string::npos) return false;
    der.reserve((e - body) / 4 * 3 + 3);  // one allocation: no stray copies of a secret
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (size_t i = body; i < e; ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        int v = b64_value(c);
        if (v < 0 || pad) {
            wipe(der);
            acc = 0;
            return false;
        }
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            der.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    acc = 0;
    if (pad > 2 || der.empty()) {
        wipe(der);
        return false;
    }
    return true;
}

}  // namespace cli::der
