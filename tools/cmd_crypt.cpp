// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// tavel encrypt and decrypt: files protected by GOST 28147-89 and an
// encrypt-then-MAC under HMAC-GOST R 34.11-94.
//
// File format, version 1 (numbers big-endian):
//   0   8  magic "TAVELENC"
//   8   1  version, 1
//   9   1  key source: 1 a key file, 2 a passphrase
//   10  4  PBKDF2 iterations (0 for a key file)
//   14 16  salt, random
//   30  8  IV, random
//   38  -  ciphertext, as long as the plaintext
//   end 32 tag
// K is the key file's 32 bytes or PBKDF2-HMAC-SHA256(passphrase, salt,
// iterations). The cipher key is HMAC(K, "tavel encrypt 1 cipher" || salt),
// the MAC key HMAC(K, "tavel encrypt 1 mac" || salt), both HMAC-GOST R
// 34.11-94 with the CryptoPro parameters. The data is encrypted in gamma mode
// under the TC26 Z S-box with the IV; the tag is HMAC under the MAC key of
// the header and the ciphertext.
#include <cstring>

#include "cli.hpp"
#include "kdf.hpp"
#include "keyfile.hpp"
#include "params.hpp"
#include "passphrase.hpp"

namespace cli {
namespace {

constexpr uint8_t kMagic[8] = {'T', 'A', 'V', 'E', 'L', 'E', 'N', 'C'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFromKeyFile = 1, kFromPassphrase = 2;
constexpr size_t kHeader = 38, kTag = 32;
constexpr uint32_t kIterations = 200000;
// An iteration count from a file is believed only up to this (a forged header
// must not make the program spin for hours before the tag is checked).
constexpr uint32_t kMaxIterations = 10000000;

const OptionDef kOptions[] = {
    {"--key-file", true}, {"--pass-file", true}, {"--out", true}, {"--force", false}};

// Everything a run derives from the key; wiped when it goes.
struct Keys {
    uint8_t cipher[32];
    uint8_t mac[32];
    ~Keys() {
        wipe(cipher, sizeof cipher);
        wipe(mac, sizeof mac);
    }
};

bool derive(const uint8_t *k, size_t k_len, const uint8_t *salt, Keys &keys) {
    static const char kCipherLabel[] = "tavel encrypt 1 cipher";
    static const char kMacLabel[] = "tavel encrypt 1 mac";
    HmacGost94 h;
    return h.init(k, k_len) &&
           h.update(reinterpret_cast<const uint8_t *>(kCipherLabel), sizeof kCipherLabel - 1) &&
           h.update(salt, 16) && h.final(keys.cipher) && h.init(k, k_len) &&
           h.update(reinterpret_cast<const uint8_t *>(kMacLabel), sizeof kMacLabel - 1) &&
           h.update(salt, 16) && h.final(keys.mac);
}

// K from the key file or the passphrase the header names.
bool master_key(const Args &args, uint8_t source, uint32_t iterations, const uint8_t *salt,
                bool confirm, std::vector<uint8_t> &k) {
    if (source == kFromKeyFile) return read_cipher_key(*args.get("--key-file"), k);
    std::string pass;
    if (!read_passphrase("the encrypted file", confirm, pass)) return false;
    k.assign(32, 0);
    pbkdf2_sha256(reinterpret_cast<const uint8_t *>(pass.data()), pass.size(), salt, 16,
                  iterations, k.data(), k.size());
    wipe(pass);
    return true;
}

// The cipher and MAC keys of a file from its header and the key or passphrase.
bool file_keys(const Args &args, const uint8_t *header, bool confirm, Keys &keys) {
    uint32_t iterations = 0;
    for (int i = 0; i < 4; ++i) iterations = iterations << 8 | header[10 + i];
    std::vector<uint8_t> k;
    if (!master_key(args, header[9], iterations, header + 14, confirm, k)) return false;
    bool ok = derive(k.data(), k.size(), header + 14, keys);
    wipe(k);
    return ok;
}

// The gamma context under the cipher key.
struct Gamma {
    G28147_1989_sbox sbox;
    Random_ctx rng;
    G28147_1989_gamma_ctx ctx;

    Gamma() {
        fill_sbox(*find_sbox("tc26-z"), sbox);
        std::memset(&rng, 0, sizeof rng);
        std::memset(&ctx, 0, sizeof ctx);
    }
    ~Gamma() {
        Tavel_G28147_1989_gamma_clear(&ctx);
        wipe(&rng, sizeof rng);
    }
    bool init(const uint8_t key[32], const uint8_t iv[8]) {
        int st = Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key, iv);
        if (st != 0) library_error("Tavel_G28147_1989_gamma_init", st);
        return st == 0;
    }
    bool crypt(uint8_t *p, int32_t n) {
        int st = Tavel_G28147_1989_gamma_crypt(&ctx, p, p, n);
        if (st != 0) library_error("Tavel_G28147_1989_gamma_crypt", st);
        return st == 0;
    }
};

// Where the output goes: a file moved into place on success, or standard output.
struct Sink {
    OutFile file;
    bool to_file = false;

    bool open(const Args &args, bool secret) {
        const std::string *out = args.get("--out");
        to_file = out && *out != "-";
        return !to_file || file.open(*out, secret, args.has("--force"));
    }
    bool write(const void *p, size_t n) { return to_file ? file.write(p, n) : write_out(p, n); }
    bool commit() { return to_file ? file.commit() : finish_out(); }
};

// Common checks of both commands; -1 to go on.
int parse(int argc, char **argv, Args &args) {
    int rc = parse_command(argc, argv, kOptions, std::size(kOptions), args);
    if (rc >= 0) return rc;
    if (args.positional.size() > 1) return error("expects at most one FILE");
    if (args.has("--key-file") && args.has("--pass-file"))
        return error("give --key-file FILE or a passphrase (--pass-file FILE), not both");
    if (args.has("--force") && !args.get("--out")) return error("--force is only used with --out");
    set_pass_file(args.get("--pass-file"));
    return -1;
}

bool equal_tags(const uint8_t *a, const uint8_t *b) {
    uint8_t d = 0;
    for (size_t i = 0; i < kTag; ++i) d |= a[i] ^ b[i];
    return d == 0;
}

// Feeds every byte of IN but the last 32 to FN(data, n), which may change
// them in place; the last 32 go to tag. False after a read error, a stop by
// FN, or fewer than 32 bytes.
template <typename Fn>
bool body_and_tag(Input &in, uint8_t tag[kTag], bool &short_input, Fn fn) {
    std::vector<uint8_t> work;
    work.reserve(kChunk + kTag);
    size_t held = 0;
    short_input = false;
    bool ok = feed_input(in, [&](uint8_t *data, int32_t n) {
        work.resize(held + static_cast<size_t>(n));
        std::memcpy(work.data() + held, data, static_cast<size_t>(n));
        if (work.size() <= kTag) {
            held = work.size();
            return true;
        }
        size_t emit = work.size() - kTag;
        if (!fn(work.data(), emit)) return false;
        std::memmove(work.data(), work.data() + emit, kTag);
        held = kTag;
        return true;
    });
    if (ok && held < kTag) {
        short_input = true;
        ok = false;
    }
    if (ok) std::memcpy(tag, work.data(), kTag);
    wipe(work);
    return ok;
}

}  // namespace

int cmd_encrypt(int argc, char **argv) {
    Args args;
    int rc = parse(argc, argv, args);
    if (rc >= 0) return rc;
    const uint8_t source = args.has("--key-file") ? kFromKeyFile : kFromPassphrase;

    uint8_t header[kHeader];
    std::memcpy(header, kMagic, 8);
    header[8] = kVersion;
    header[9] = source;
    const uint32_t iterations = source == kFromPassphrase ? kIterations : 0;
    for (int i = 0; i < 4; ++i) header[10 + i] = static_cast<uint8_t>(iterations >> (24 - 8 * i));
    Random_ctx rng;
    std::memset(&rng, 0, sizeof rng);
    int st = Tavel_Random_Fill(&rng, header + 14, 24);
    wipe(&rng, sizeof rng);
    if (st != 0) return library_error("Tavel_Random_Fill", st);

    Input in;
    if (!in.open(args.positional.empty() ? "-" : args.positional[0])) return kExitError;
    Sink out;
    if (!out.open(args, false)) return kExitError;
    Keys keys;
    bool ok = file_keys(args, header, true, keys);
    Gamma gamma;
    HmacGost94 mac;
    if (!ok || !gamma.init(keys.cipher, header + 30) || !mac.init(keys.mac, sizeof keys.mac) ||
        !mac.update(header, kHeader))
        return kExitError;
    if (!out.write(header, kHeader)) return kExitError;
    ok = feed_input(in, [&](uint8_t *data, int32_t n) {
        return gamma.crypt(data, n) && mac.update(data, static_cast<size_t>(n)) &&
               out.write(data, static_cast<size_t>(n));
    });
    uint8_t tag[kTag];
    ok = ok && mac.final(tag) && out.write(tag, kTag) && out.commit();
    return ok ? kExitOk : kExitError;
}

int cmd_decrypt(int argc, char **argv) {
    Args args;
    int rc = parse(argc, argv, args);
    if (rc >= 0) return rc;
    Input in;
    if (!in.open(args.positional.empty() ? "-" : args.positional[0])) return kExitError;
    const std::string *out_name = args.get("--out");
    const bool to_file = out_name && *out_name != "-";
    // To standard output the tag is checked in a first pass over the file,
    // so the input must be a file that can be read twice.
    if (!to_file && in.size < 0)
        return error("decrypting to standard output needs a regular file as input (its tag "
                     "is checked before any plaintext is written); use --out FILE");

    const char *damaged = "not a file of 'tavel encrypt', or damaged";
    uint8_t header[kHeader];
    long long got = in.read(header, kHeader);
    if (got < 0) return kExitError;
    if (got < static_cast<long long>(kHeader) || std::memcmp(header, kMagic, 8) != 0) {
        error("%s: %s", in.name.c_str(), damaged);
        return kExitFailed;
    }
    if (header[8] != kVersion) {
        error("%s: format version %u, this tavel reads version %u", in.name.c_str(), header[8],
              kVersion);
        return kExitFailed;
    }
    const uint8_t source = header[9];
    uint32_t iterations = 0;
    for (int i = 0; i < 4; ++i) iterations = iterations << 8 | header[10 + i];
    if ((source != kFromKeyFile && source != kFromPassphrase) ||
        (source == kFromPassphrase && (iterations == 0 || iterations > kMaxIterations))) {
        error("%s: %s", in.name.c_str(), damaged);
        return kExitFailed;
    }
    // The wrong kind of key is a wrong key: status 1, like a failed tag.
    if (source == kFromKeyFile && !args.has("--key-file")) {
        error("%s was encrypted with a key file: give --key-file FILE", in.name.c_str());
        return kExitFailed;
    }
    if (source == kFromPassphrase && args.has("--key-file")) {
        error("%s was encrypted with a passphrase, not a key file", in.name.c_str());
        return kExitFailed;
    }
    Sink out;
    if (!out.open(args, true)) return kExitError;

    Keys keys;
    if (!file_keys(args, header, false, keys)) return kExitError;
    bool ok = true;

    auto authentication_failed = [&]() {
        error("%s: authentication failed: wrong key or passphrase, or the file was altered; "
              "nothing was written",
              in.name.c_str());
        return kExitFailed;
    };
    uint8_t tag[kTag], want[kTag];
    bool short_input = false;
    if (!to_file) {
        // First pass: the tag alone.
        HmacGost94 mac;
        if (!mac.init(keys.mac, sizeof keys.mac) || !mac.update(header, kHeader)) return kExitError;
        ok = body_and_tag(in, tag, short_input, [&](uint8_t *data, size_t n) {
            return mac.update(data, n);
        });
        if (short_input) return authentication_failed();
        if (!ok || !mac.final(want)) return kExitError;
        if (!equal_tags(tag, want)) return authentication_failed();
        if (std::fseek(in.fp, static_cast<long>(kHeader), SEEK_SET) != 0)
            return error("%s: cannot read it a second time", in.name.c_str());
    }
    Gamma gamma;
    HmacGost94 mac;
    if (!gamma.init(keys.cipher, header + 30) || !mac.init(keys.mac, sizeof keys.mac) ||
        !mac.update(header, kHeader))
        return kExitError;
    ok = body_and_tag(in, tag, short_input, [&](uint8_t *data, size_t n) {
        int32_t m = static_cast<int32_t>(n);
        return mac.update(data, n) && gamma.crypt(data, m) && out.write(data, n);
    });
    if (short_input) {
        out.file.abort();
        return authentication_failed();
    }
    if (!ok || !mac.final(want)) return kExitError;
    if (!equal_tags(tag, want)) {
        out.file.abort();
        if (!to_file) {
            error("%s changed while it was decrypted: the output is not to be trusted",
                  in.name.c_str());
            return kExitFailed;
        }
        return authentication_failed();
    }
    return out.commit() ? kExitOk : kExitError;
}

}  // namespace cli
