// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Key files of the tavel program. GOST R 34.10-2001 keys are PEM: PKCS#8
// PrivateKeyInfo ("PRIVATE KEY") and SubjectPublicKeyInfo ("PUBLIC KEY") with
// the GOST OIDs and encodings of RFC 4491 (the form the OpenSSL GOST engine
// writes). GOST R 34.10-94 keys, and older files, use a small line-based format:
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

#include "outfile.hpp"
#include "params.hpp"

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
    const CurveInfo *curve = nullptr;   // gost2001: the curve
    const SboxInfo *digest = nullptr;   // the hash parameters that sign and verify use
    bool pem = false;                   // read from (or to be written as) PEM
    bool gost2012 = false;              // a GOST R 34.10-2012 key (its own algorithm OID)
    std::string digest_oid;             // gost2012: the digest parameter OID as read, if any
    std::vector<uint8_t> secret;   // 32 bytes, big-endian; empty in a public key file
    std::vector<uint8_t> pub;      // gost94-*: y, p_len bytes; gost2001: x || y, 64 bytes

    ~KeyFile();
    // Reads PATH (a regular file only: anything else is refused before it is
    // read). need_secret: a public key file is refused. The public key is
    // checked against the parameters and, in a key file, against the one
    // derived from the secret. Prints errors.
    bool load(const std::string &path, bool need_secret);
    // Text of the key file (with the secret) or of the public key file, in
    // the file's form (PEM or the line format).
    std::string text(bool with_secret) const;

    // Checks a public key (pub) against the parameters; false after the error.
    bool check_public(const std::string &what) const;
    // Parses PEM text (a private or public key); false after the error.
    bool parse_pem(const std::string &path, const std::string &text);
    std::string pem_text(bool with_secret) const;
    // The key file as passphrase-protected PKCS#8 (gost2001 only); asks for
    // the new passphrase. False after the error.
    bool encrypted_text(std::string &out) const;

private:
    bool parse_lines(const std::string &path, std::string &text);
    // A key file's secret must be non-zero modulo q and its stored public key the one
    // the secret gives; a PKCS#8 key, which stores none, gets that one.
    bool check_pair(const std::string &path);
};

// Passphrase-protected PKCS#8: the DER of an EncryptedPrivateKeyInfo to that
// of its PrivateKeyInfo (asking for the passphrase), and a PrivateKeyInfo to
// the PEM of its encryption under a new passphrase. Print errors.
bool decrypt_pkcs8(const std::string &path, const std::vector<uint8_t> &in,
                   std::vector<uint8_t> &plain);
bool encrypt_pkcs8(const std::vector<uint8_t> &plain, std::string &pem_out);

// Reads a small regular file whole (key files, signature files); refuses
// other kinds of file without blocking on them. Prints errors.
bool read_small_file(const std::string &path, std::string &text, unsigned *mode);

// A 256-bit cipher key from a file of 32 bytes, or of 64 hex digits and an
// optional line end. Prints errors.
bool read_cipher_key(const std::string &path, std::vector<uint8_t> &key);


}  // namespace cli
