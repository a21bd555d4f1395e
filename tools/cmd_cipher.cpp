// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST 28147-89 from the command line: tavel ecb, gamma, cfb and mac.
#include <cstring>

#include "cli.hpp"
#include "keyfile.hpp"
#include "params.hpp"

namespace cli {
namespace {

const OptionDef kOptions[] = {
    {"--key", true}, {"--key-file", true}, {"--sbox", true}, {"--iv", true}};

enum class Direction { kEncrypt, kDecrypt };

// How a mode takes its initial value.
enum class Iv { kNone, kRequired, kOptional };

// Decodes the key (--key HEX or --key-file FILE, exactly one) and --iv, and
// wipes the key's text from the command line.
bool key_and_iv(Args &args, Iv iv_use, std::vector<uint8_t> &key, std::vector<uint8_t> &iv,
                bool &have_iv) {
    have_iv = false;
    const std::string *k = args.get("--key");
    const std::string *kf = args.get("--key-file");
    bool ok = true;
    if (k && kf) {
        error("give the key once: --key HEX or --key-file FILE");
        ok = false;
    } else if (kf) {
        ok = read_cipher_key(*kf, key);
    } else if (!k) {
        error("the option --key HEX (or --key-file FILE) is required");
        ok = false;
    } else {
        ok = parse_hex_arg("--key", *k, 32, key);
    }
    args.wipe_value("--key");
    if (!ok) return false;
    if (const std::string *v = args.get("--iv")) {
        if (iv_use == Iv::kNone) {
            error("option '--iv' is not used by this mode");
            return false;
        }
        if (!parse_hex_arg("--iv", *v, 8, iv)) return false;
        have_iv = true;
    } else if (iv_use == Iv::kRequired) {
        error("the option --iv HEX is required: a fresh initial value for every message "
              "under one key (or use 'tavel encrypt')");
        return false;
    }
    return true;
}

bool parse_direction(const Args &args, Direction &dir) {
    if (args.positional.size() != 1) {
        if (args.positional.empty())
            error("expects 'encrypt' or 'decrypt'");
        else
            error("unexpected argument '%s'; the data is read from standard input",
                  args.positional[1].c_str());
        return false;
    }
    const std::string &d = args.positional[0];
    if (d == "encrypt") {
        dir = Direction::kEncrypt;
    } else if (d == "decrypt") {
        dir = Direction::kDecrypt;
    } else {
        error("unknown direction '%s': expects 'encrypt' or 'decrypt'", d.c_str());
        return false;
    }
    return true;
}

// Options, direction, key and initial value of ecb, gamma and cfb. Returns
// -1 when the command goes on, otherwise the exit status to return.
int parse_stream_command(int argc, char **argv, Iv iv_use, Direction &dir,
                         std::vector<uint8_t> &key, std::vector<uint8_t> &iv, bool &have_iv,
                         const SboxInfo *&sbox) {
    Args args;
    int rc = parse_command(argc, argv, kOptions, iv_use == Iv::kNone ? 3 : 4, args);
    if (rc >= 0) return rc;
    if (!parse_direction(args, dir) || !(sbox = sbox_option(args.get("--sbox")))) {
        args.wipe_value("--key");
        return kExitError;
    }
    if (!key_and_iv(args, iv_use, key, iv, have_iv)) return kExitError;
    return -1;
}

// The cipher context of one run, whichever mode it is.
struct Stream {
    G28147_1989_sbox sbox;
    Random_ctx rng;
    union {
        G28147_1989_block_ctx block;
        G28147_1989_gamma_ctx gamma;
        G28147_1989_gamma_ofb_ctx ofb;
        G28147_1989_mac_ctx mac;
    } ctx;

    explicit Stream(const SboxInfo &s) {
        fill_sbox(s, sbox);
        std::memset(&rng, 0, sizeof rng);
        std::memset(&ctx, 0, sizeof ctx);
    }
    ~Stream() {
        wipe(&ctx, sizeof ctx);
        wipe(&rng, sizeof rng);
    }
};

// Streams standard input through FN(buf, n) to standard output, in chunks of
// kChunk bytes; for ECB (whole_blocks) a trailing partial block is an error.
template <typename Fn>
int stream_stdin(bool whole_blocks, Fn fn) {
    Input in;
    if (!in.open("-")) return kExitError;
    // A redirected regular file has a known length: refuse a partial block before
    // writing anything.
    if (whole_blocks && in.size >= 0 && in.size % 8 != 0)
        return error("the input is %lld bytes, not a whole number of 8-byte blocks",
                     static_cast<long long>(in.size));
    unsigned long long total = 0;
    bool ok = feed_input(in, [&](uint8_t *buf, int32_t n) {
        total += static_cast<unsigned long long>(n);
        if (whole_blocks && n % 8 != 0) {
            error("the input is %llu bytes, not a whole number of 8-byte blocks", total);
            return false;
        }
        return fn(buf, n) == 0 && write_out(buf, static_cast<size_t>(n));
    });
    return ok && finish_out() ? kExitOk : kExitError;
}

}  // namespace

int cmd_ecb(int argc, char **argv) {
    Direction dir;
    std::vector<uint8_t> key, iv;
    bool have_iv;
    const SboxInfo *sbox = nullptr;
    int rc = parse_stream_command(argc, argv, Iv::kNone, dir, key, iv, have_iv, sbox);
    if (rc >= 0) return rc;

    Stream s(*sbox);
    int st = Tavel_G28147_1989_block_clear(&s.ctx.block);
    if (st == 0) st = Tavel_G28147_1989_block_init(&s.ctx.block, &s.sbox, &s.rng, key.data());
    wipe(key);
    if (st != 0) return library_error("Tavel_G28147_1989_block_init", st);
    rc = stream_stdin(true, [&](uint8_t *buf, int32_t n) {
        int r = dir == Direction::kEncrypt
                    ? Tavel_G28147_1989_block_encrypt(&s.ctx.block, buf, buf, n / 8)
                    : Tavel_G28147_1989_block_decrypt(&s.ctx.block, buf, buf, n / 8);
        if (r != 0) library_error("block operation", r);
        return r;
    });
    Tavel_G28147_1989_block_clear(&s.ctx.block);
    return rc;
}

int cmd_gamma(int argc, char **argv) {
    Direction dir;
    std::vector<uint8_t> key, iv;
    bool have_iv;
    const SboxInfo *sbox = nullptr;
    int rc = parse_stream_command(argc, argv, Iv::kRequired, dir, key, iv, have_iv, sbox);
    if (rc >= 0) return rc;

    Stream s(*sbox);
    int st = Tavel_G28147_1989_gamma_clear(&s.ctx.gamma);
    if (st == 0)
        st = Tavel_G28147_1989_gamma_init(&s.ctx.gamma, &s.sbox, &s.rng, key.data(),
                                          have_iv ? iv.data() : nullptr);
    wipe(key);
    if (st != 0) return library_error("Tavel_G28147_1989_gamma_init", st);
    // The gamma is XORed in both directions: encryption and decryption are one operation.
    rc = stream_stdin(false, [&](uint8_t *buf, int32_t n) {
        int r = Tavel_G28147_1989_gamma_crypt(&s.ctx.gamma, buf, buf, n);
        if (r != 0) library_error("Tavel_G28147_1989_gamma_crypt", r);
        return r;
    });
    Tavel_G28147_1989_gamma_clear(&s.ctx.gamma);
    return rc;
}

int cmd_cfb(int argc, char **argv) {
    Direction dir;
    std::vector<uint8_t> key, iv;
    bool have_iv;
    const SboxInfo *sbox = nullptr;
    int rc = parse_stream_command(argc, argv, Iv::kRequired, dir, key, iv, have_iv, sbox);
    if (rc >= 0) return rc;

    Stream s(*sbox);
    int st = Tavel_G28147_1989_gamma_ofb_clear(&s.ctx.ofb);
    if (st == 0)
        st = Tavel_G28147_1989_gamma_ofb_init(&s.ctx.ofb, &s.sbox, &s.rng, key.data(),
                                              have_iv ? iv.data() : nullptr);
    wipe(key);
    if (st != 0) return library_error("Tavel_G28147_1989_gamma_ofb_init", st);
    rc = stream_stdin(false, [&](uint8_t *buf, int32_t n) {
        int r = dir == Direction::kEncrypt
                    ? Tavel_G28147_1989_gamma_ofb_encrypt(&s.ctx.ofb, buf, buf, n)
                    : Tavel_G28147_1989_gamma_ofb_decrypt(&s.ctx.ofb, buf, buf, n);
        if (r != 0) library_error("gamma with feedback", r);
        return r;
    });
    Tavel_G28147_1989_gamma_ofb_clear(&s.ctx.ofb);
    return rc;
}

int cmd_mac(int argc, char **argv) {
    Args args;
    int rc = parse_command(argc, argv, kOptions, 4, args);
    if (rc >= 0) return rc;
    if (args.positional.size() > 1) {
        args.wipe_value("--key");
        return error("expects at most one FILE (see 'tavel mac --help')");
    }
    const SboxInfo *sbox = sbox_option(args.get("--sbox"));
    if (!sbox) {
        args.wipe_value("--key");
        return kExitError;
    }
    std::vector<uint8_t> key, iv;
    bool have_iv;
    if (!key_and_iv(args, Iv::kOptional, key, iv, have_iv)) return kExitError;

    Input in;
    if (!in.open(args.positional.empty() ? "-" : args.positional[0])) {
        wipe(key);
        return kExitError;
    }
    Stream s(*sbox);
    int st = Tavel_G28147_1989_mac_clear(&s.ctx.mac);
    if (st == 0)
        st = Tavel_G28147_1989_mac_init(&s.ctx.mac, &s.sbox, &s.rng, key.data(),
                                        have_iv ? iv.data() : nullptr);
    wipe(key);
    if (st != 0) return library_error("Tavel_G28147_1989_mac_init", st);

    bool ok = feed_input(in, [&](const uint8_t *data, int32_t n) {
        st = Tavel_G28147_1989_mac_update(&s.ctx.mac, data, n);
        if (st != 0) library_error("Tavel_G28147_1989_mac_update", st);
        return st == 0;
    });
    rc = ok ? kExitOk : kExitError;
    in.close();
    uint8_t mac[8] = {0};
    if (rc == kExitOk) {
        st = Tavel_G28147_1989_mac_final(&s.ctx.mac, mac);
        if (st != 0) rc = library_error("Tavel_G28147_1989_mac_final", st);
    }
    Tavel_G28147_1989_mac_clear(&s.ctx.mac);
    if (rc != kExitOk) return rc;
    std::string line = hex_line(mac, sizeof mac);
    if (!write_out(line.data(), line.size()) || !finish_out()) return kExitError;
    return kExitOk;
}

}  // namespace cli
