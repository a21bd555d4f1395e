// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Key files of the tavel program: a small line-based text format.
//
//   # tavel key file: keep it secret
//   tavel-key-file: 1
//   algorithm: gost2001
//   secret: <hex, 32 bytes>
//   public: <hex>
//
// A public key file has the first line "tavel-public-key-file: 1" and no
// secret line. Lines starting with '#' and empty lines are ignored; fields may
// come in any order after the first line; each must appear once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

enum class Alg { kGost94_512, kGost94_1024, kGost2001 };

struct AlgInfo {
    Alg alg;
    const char *name;
    int32_t p_len;       // bytes of p (and of the 1994 public key)
    size_t public_len;   // bytes of the public key as the files hold it
};

const AlgInfo *find_alg(const std::string &name);
const AlgInfo &alg_info(Alg alg);

struct KeyFile {
    const AlgInfo *alg = nullptr;
    std::vector<uint8_t> secret;   // 32 bytes, big-endian; empty in a public key file
    std::vector<uint8_t> pub;      // gost94-*: y, p_len bytes; gost2001: x || y, 64 bytes

    ~KeyFile();
    // Reads PATH. need_secret: a public key file is refused. Prints errors.
    bool load(const std::string &path, bool need_secret);
    // Text of the key file (with the secret) or of the public key file.
    std::string text(bool with_secret) const;
};

// Creates PATH with TEXT: mode 0600 when secret (0644 before the umask
// otherwise); an existing file is refused unless force, in which case it is
// replaced through a new file and a rename. Prints errors.
bool write_new_file(const std::string &path, const std::string &text, bool secret, bool force);

}  // namespace cli
