// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Key files: parsing, formatting and creation with private permissions.
#include "keyfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

const AlgInfo kAlgs[] = {
    {Alg::kGost94_512, "gost94-512", 64, 64},
    {Alg::kGost94_1024, "gost94-1024", 128, 128},
    {Alg::kGost2001, "gost2001", 32, 64},
};

constexpr long kMaxKeyFile = 64 * 1024;

}  // namespace

bool read_small_file(const std::string &path, std::string &text, unsigned *mode) {
    // Opened without blocking and checked before any read: a FIFO, a device or
    // a directory named as a key file is refused at once.
#ifdef _WIN32
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
#endif
    if (fd < 0) {
        error("%s: cannot open: %s", path.c_str(), std::strerror(errno));
        return false;
    }
#ifdef _WIN32
    struct _stati64 st;
    bool regular = _fstati64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    if (mode) *mode = 0;  // no POSIX permissions to check
#else
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (mode) *mode = static_cast<unsigned>(st.st_mode & 0777);
#endif
    if (!regular) {
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        error("%s: not a regular file", path.c_str());
        return false;
    }
#ifdef _WIN32
    std::FILE *fp = _fdopen(fd, "rb");
#else
    std::FILE *fp = fdopen(fd, "rb");
#endif
    if (!fp) {
        error("%s: cannot open: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    text.assign(static_cast<size_t>(kMaxKeyFile) + 1, '\0');
    size_t n = std::fread(&text[0], 1, text.size(), fp);
    bool bad = std::ferror(fp) != 0;
    int e = errno;
    std::fclose(fp);
    if (bad) {
        wipe(text);
        error("%s: read error: %s", path.c_str(), e ? std::strerror(e) : "unknown error");
        return false;
    }
    if (n > static_cast<size_t>(kMaxKeyFile)) {
        wipe(text);
        error("%s: not a key file (larger than %ld bytes)", path.c_str(), kMaxKeyFile);
        return false;
    }
    text.resize(n);
    return true;
}

bool read_cipher_key(const std::string &path, std::vector<uint8_t> &key) {
    std::string text;
    bool ok = read_small_file(path, text, nullptr);
    if (ok && text.size() == 32) {
        key.assign(text.begin(), text.end());
    } else if (ok) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        ok = text.size() == 64 && from_hex(text, key);
        if (!ok) error("%s: a key file holds 32 bytes, or 64 hex digits", path.c_str());
    }
    wipe(text);
    return ok;
}

const AlgInfo *find_alg(const std::string &name) {
    for (const AlgInfo &a : kAlgs)
        if (name == a.name) return &a;
    return nullptr;
}

const AlgInfo &alg_info(Alg alg) {
    for (const AlgInfo &a : kAlgs)
        if (a.alg == alg) return a;
    return kAlgs[0];
}

KeyFile::~KeyFile() {
    wipe(secret);
    wipe(pub);
}

bool KeyFile::load(const std::string &path, bool need_secret) {
    std::string text;
    unsigned mode = 0;
    if (!read_small_file(path, text, &mode)) return false;
    bool ok = text.find("-----BEGIN ") != std::string::npos ? parse_pem(path, text)
                                                            : parse_lines(path, text);
    wipe(text);
    if (!ok) return false;
    if (!secret.empty() && (mode & 077) != 0)
        warning("%s holds a secret key and is accessible by other users (mode %03o); "
                "it should be 0600",
                path.c_str(), mode);
    if (need_secret && secret.empty()) {
        error("%s: a public key file: this command needs the key file with the secret key",
              path.c_str());
        return false;
    }
    if (!check_pair(path) || !check_public(path)) {
        wipe(secret);
        return false;
    }
    return true;
}

bool KeyFile::parse_lines(const std::string &path, std::string &text) {
    curve = &test_curve();
    digest = &test_sbox();
    pem = false;

    // The text is parsed in place, by index: no copy of a secret value is made
    // beside the text and the decoded bytes, and both are wiped.
    bool ok = true;
    bool seen_header = false, secret_file = false;
    bool have_alg = false, have_secret = false, have_pub = false;
    std::string why;
    size_t line_no = 0, pos = 0;
    const char *data = text.data();
    while (ok && pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t b = pos, e = end;
        pos = end + 1;
        ++line_no;
        while (b < e && (data[b] == ' ' || data[b] == '\t')) ++b;
        while (e > b && (data[e - 1] == ' ' || data[e - 1] == '\t' || data[e - 1] == '\r')) --e;
        if (b == e || data[b] == '#') continue;
        size_t colon = b;
        while (colon < e && data[colon] != ':') ++colon;
        if (colon == e) {
            why = seen_header ? "expected 'field: value'"
                              : "not a tavel key file (the first line must be "
                                "'tavel-key-file: 1' or 'tavel-public-key-file: 1')";
            ok = false;
            break;
        }
        size_t fe = colon;
        while (fe > b && (data[fe - 1] == ' ' || data[fe - 1] == '\t')) --fe;
        size_t vb = colon + 1;
        while (vb < e && (data[vb] == ' ' || data[vb] == '\t')) ++vb;
        const std::string field(data + b, fe - b);
        const char *value = data + vb;
        const size_t value_len = e - vb;
        auto value_is = [&](const char *v) {
            return std::strlen(v) == value_len && std::memcmp(value, v, value_len) == 0;
        };
        if (!seen_header) {
            if ((field == "tavel-key-file" || field == "tavel-public-key-file") && value_is("1")) {
                seen_header = true;
                secret_file = field == "tavel-key-file";
                continue;
            }
            why = "not a tavel key file (the first line must be 'tavel-key-file: 1' or "
                  "'tavel-public-key-file: 1')";
            ok = false;
            break;
        }
        if (field == "algorithm") {
            if (have_alg) { why = "'algorithm' given twice"; ok = false; break; }
            std::string name(value, value_len);
            alg = find_alg(name);
            if (!alg) { why = "unknown algorithm '" + name + "'"; ok = false; break; }
            have_alg = true;
        } else if (field == "secret") {
            if (!secret_file) { why = "a public key file holds no secret"; ok = false; break; }
            if (have_secret) { why = "'secret' given twice"; ok = false; break; }
            if (value_len != 64 || !from_hex(value, value_len, secret)) {
                why = "the secret must be 64 hex digits";
                ok = false;
                break;
            }
            have_secret = true;
        } else if (field == "public") {
            if (have_pub) { why = "'public' given twice"; ok = false; break; }
            if (!from_hex(value, value_len, pub)) {
                why = "the public key is not hex";
                ok = false;
                break;
            }
            have_pub = true;
        } else {
            why = "unknown field '" + field + "'";
            ok = false;
            break;
        }
    }
    wipe(text);
    if (!ok) {
        wipe(secret);
        error("%s: line %zu: %s", path.c_str(), line_no, why.c_str());
        return false;
    }
    const char *missing = !seen_header ? "the header line 'tavel-key-file: 1'"
                          : !have_alg  ? "the 'algorithm' line"
                          : !have_pub  ? "the 'public' line"
                          : (secret_file && !have_secret) ? "the 'secret' line"
                                                          : nullptr;
    if (missing) {
        wipe(secret);
        error("%s: not a valid tavel key file: %s is missing", path.c_str(), missing);
        return false;
    }
    if (pub.size() != alg->public_len) {
        wipe(secret);
        error("%s: the %s public key must be %zu bytes (%zu hex digits), got %zu bytes",
              path.c_str(), alg->name, alg->public_len, 2 * alg->public_len, pub.size());
        return false;
    }
    return true;
}

std::string KeyFile::text(bool with_secret) const {
    if (pem) return pem_text(with_secret);
    // Reserved once, so that growing never leaves a copy of the secret behind.
    std::string t;
    t.reserve(256 + 2 * (secret.size() + pub.size()));
    if (with_secret) {
        t += "# tavel key file: holds a secret key, keep it private\n";
        t += "tavel-key-file: 1\n";
    } else {
        t += "# tavel public key file\n";
        t += "tavel-public-key-file: 1\n";
    }
    t += "algorithm: ";
    t += alg->name;
    t += "\n";
    if (with_secret) {
        t += "secret: ";
        append_hex(t, secret.data(), secret.size());
        t += "\n";
    }
    t += "public: ";
    append_hex(t, pub.data(), pub.size());
    t += "\n";
    return t;
}

}  // namespace cli
