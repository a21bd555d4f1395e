// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Signature keys from the command line: tavel keygen, pubkey, sign, verify, dh.
#include <cstring>

#include "cli.hpp"
#include "keyfile.hpp"

namespace cli {
namespace {

bool all_zero(const uint8_t *p, size_t n) {
    uint8_t acc = 0;
    for (size_t i = 0; i < n; ++i) acc |= p[i];
    return acc == 0;
}

// Library records of one run; every record is wiped when the run ends.
struct Session {
    Random_ctx rng;
    LR34_10_1994_ctx s94;
    LR34_10_2001_ctx s01;
    LDH_PKA_ctx dh;

    Session() {
        std::memset(&rng, 0, sizeof rng);
        std::memset(&s94, 0, sizeof s94);
        std::memset(&s01, 0, sizeof s01);
        std::memset(&dh, 0, sizeof dh);
        Tavel_LR34_10_1994_clear(&s94);
        Tavel_LR34_10_2001_clear(&s01);
        Tavel_LDH_PKA_clear(&dh);
    }
    ~Session() {
        Tavel_LR34_10_1994_clear(&s94);
        Tavel_LR34_10_2001_clear(&s01);
        Tavel_LDH_PKA_clear(&dh);
        wipe(&s94, sizeof s94);
        wipe(&s01, sizeof s01);
        wipe(&dh, sizeof dh);
        wipe(&rng, sizeof rng);
    }

    // The built-in parameters of the algorithm.
    bool set_parms(const AlgInfo &a) {
        int st;
        if (a.alg == Alg::kGost2001) {
            st = Tavel_LR34_10_2001_set_parms(&s01, &rng, nullptr, 32, nullptr, 32, nullptr,
                                              nullptr, nullptr);
            if (st != 0) {
                library_error("Tavel_LR34_10_2001_set_parms", st);
                return false;
            }
        } else {
            st = Tavel_LR34_10_1994_set_parms(&s94, &rng, nullptr, a.p_len, nullptr, 32,
                                              nullptr);
            if (st != 0) {
                library_error("Tavel_LR34_10_1994_set_parms", st);
                return false;
            }
        }
        return true;
    }
};

// An interface point with x and y taken from 64 bytes x || y.
LCuPoint point_from(const std::vector<uint8_t> &xy) {
    LCuPoint p;
    std::memset(&p, 0, sizeof p);
    std::memcpy(p.X, xy.data(), 32);
    std::memcpy(p.Y, xy.data() + 32, 32);
    return p;
}

std::vector<uint8_t> point_bytes(const LCuPoint &p) {
    std::vector<uint8_t> xy(64);
    std::memcpy(xy.data(), p.X, 32);
    std::memcpy(xy.data() + 32, p.Y, 32);
    return xy;
}

bool print_text(const std::string &t) { return write_out(t.data(), t.size()) && finish_out(); }

int fail(const char *what, int st) { return library_error(what, st); }

// Hashes FILE (or standard input) for sign and verify.
bool hash_data(const Args &args, uint8_t hash[32]) {
    if (args.positional.size() > 1) {
        error("expects at most one FILE");
        return false;
    }
    Input in;
    if (!in.open(args.positional.empty() ? "-" : args.positional[0])) return false;
    return hash_input(in, hash);
}

}  // namespace

int cmd_keygen(int argc, char **argv) {
    static const OptionDef defs[] = {
        {"--alg", true}, {"--out", true}, {"--force", false}, {"--show-secret", false}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    if (!args.positional.empty())
        return error("unexpected argument '%s'", args.positional[0].c_str());
    const std::string *alg_name = args.get("--alg");
    if (!alg_name) return error("the option --alg gost94-512|gost94-1024|gost2001 is required");
    const AlgInfo *alg = find_alg(*alg_name);
    if (!alg)
        return error("unknown algorithm '%s': expects gost94-512, gost94-1024 or gost2001",
                     alg_name->c_str());
    const std::string *out = args.get("--out");
    if (!out) return error("the option --out KEYFILE is required");
    if (*out == "-") return error("a secret key is never written to standard output");

    Session s;
    if (!s.set_parms(*alg)) return kExitError;
    KeyFile key;
    key.alg = alg;
    key.secret.assign(32, 0);
    key.pub.assign(alg->public_len, 0);
    int32_t slen = -1, plen = -1;
    int st;
    if (alg->alg == Alg::kGost2001) {
        if ((st = Tavel_LR34_10_2001_gen_secret_key(&s.s01)) != 0)
            return fail("Tavel_LR34_10_2001_gen_secret_key", st);
        if ((st = Tavel_LR34_10_2001_gen_public_key(&s.s01)) != 0)
            return fail("Tavel_LR34_10_2001_gen_public_key", st);
        if ((st = Tavel_LR34_10_2001_get_secret_key(&s.s01, key.secret.data(), &slen)) != 0)
            return fail("Tavel_LR34_10_2001_get_secret_key", st);
        LCuPoint q;
        std::memset(&q, 0, sizeof q);
        if ((st = Tavel_LR34_10_2001_get_public_key(&s.s01, &q, &plen)) != 0)
            return fail("Tavel_LR34_10_2001_get_public_key", st);
        key.pub = point_bytes(q);
        plen = plen == 32 ? 64 : -1;
    } else {
        if ((st = Tavel_LR34_10_1994_gen_secret_key(&s.s94)) != 0)
            return fail("Tavel_LR34_10_1994_gen_secret_key", st);
        if ((st = Tavel_LR34_10_1994_gen_public_key(&s.s94)) != 0)
            return fail("Tavel_LR34_10_1994_gen_public_key", st);
        if ((st = Tavel_LR34_10_1994_get_secret_key(&s.s94, key.secret.data(), &slen)) != 0)
            return fail("Tavel_LR34_10_1994_get_secret_key", st);
        if ((st = Tavel_LR34_10_1994_get_public_key(&s.s94, key.pub.data(), &plen)) != 0)
            return fail("Tavel_LR34_10_1994_get_public_key", st);
    }
    if (slen != 32 || plen != static_cast<int32_t>(alg->public_len) ||
        all_zero(key.secret.data(), key.secret.size()) ||
        all_zero(key.pub.data(), key.pub.size()))
        return error("the library returned no usable key pair");

    bool show = args.has("--show-secret");
    std::string text = key.text(true);
    bool ok = write_new_file(*out, text, true, args.has("--force"));
    wipe(text);
    if (!ok) return kExitError;
    text = key.text(show);
    ok = print_text(text);
    wipe(text);
    return ok ? kExitOk : kExitError;
}

int cmd_pubkey(int argc, char **argv) {
    static const OptionDef defs[] = {
        {"--hex", false}, {"--out", true}, {"--force", false}, {"--show-secret", false}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    if (args.positional.size() != 1) return error("expects one KEYFILE");
    bool show = args.has("--show-secret");
    const std::string *out = args.get("--out");
    if (show && (out || args.has("--hex")))
        return error("--show-secret cannot be combined with --out or --hex");
    if (args.has("--force") && !out) return error("--force is only used with --out");

    KeyFile key;
    if (!key.load(args.positional[0], false)) return kExitError;
    if (show && key.secret.empty())
        return error("%s is a public key file: it holds no secret", args.positional[0].c_str());
    if (args.has("--hex")) {
        if (out) return error("--hex cannot be combined with --out");
        return print_text(hex_line(key.pub.data(), key.pub.size())) ? kExitOk
                                                                          : kExitError;
    }
    if (out) {
        if (*out == "-") return print_text(key.text(false)) ? kExitOk : kExitError;
        return write_new_file(*out, key.text(false), false, args.has("--force")) ? kExitOk
                                                                                 : kExitError;
    }
    std::string text = key.text(show);
    bool ok = print_text(text);
    wipe(text);
    return ok ? kExitOk : kExitError;
}

int cmd_sign(int argc, char **argv) {
    static const OptionDef defs[] = {{"--key", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    const std::string *path = args.get("--key");
    if (!path) return error("the option --key KEYFILE is required");
    KeyFile key;
    if (!key.load(*path, true)) return kExitError;
    uint8_t hash[32];
    if (!hash_data(args, hash)) return kExitError;

    Session s;
    if (!s.set_parms(*key.alg)) return kExitError;
    uint8_t sig[64] = {0};
    int st;
    if (key.alg->alg == Alg::kGost2001) {
        st = Tavel_LR34_10_2001_set_secret_key(&s.s01, key.secret.data());
        if (st != 0) return fail("Tavel_LR34_10_2001_set_secret_key", st);
        st = Tavel_LR34_10_2001_sign(&s.s01, hash, sig);
        if (st != 0) return fail("Tavel_LR34_10_2001_sign", st);
    } else {
        st = Tavel_LR34_10_1994_set_secret_key(&s.s94, key.secret.data());
        if (st != 0) return fail("Tavel_LR34_10_1994_set_secret_key", st);
        st = Tavel_LR34_10_1994_sign(&s.s94, hash, sig);
        if (st != 0) return fail("Tavel_LR34_10_1994_sign", st);
    }
    if (all_zero(sig, sizeof sig)) return error("the library returned no signature");
    return print_text(hex_line(sig, sizeof sig)) ? kExitOk : kExitError;
}

int cmd_verify(int argc, char **argv) {
    static const OptionDef defs[] = {{"--pub", true}, {"--sig", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    const std::string *path = args.get("--pub");
    if (!path) return error("the option --pub PUBFILE is required");
    const std::string *sig_hex = args.get("--sig");
    if (!sig_hex) return error("the option --sig HEX is required");
    std::vector<uint8_t> sig;
    if (!parse_hex_arg("--sig", *sig_hex, 64, sig)) return kExitError;
    KeyFile key;
    if (!key.load(*path, false)) return kExitError;
    wipe(key.secret);  // only the public key is used
    uint8_t hash[32];
    if (!hash_data(args, hash)) return kExitError;

    Session s;
    if (!s.set_parms(*key.alg)) return kExitError;
    int st;
    if (key.alg->alg == Alg::kGost2001) {
        LCuPoint q = point_from(key.pub);
        st = Tavel_LR34_10_2001_set_public_key(&s.s01, &q);
        if (st != 0) return fail("Tavel_LR34_10_2001_set_public_key", st);
        st = Tavel_LR34_10_2001_verify(&s.s01, hash, sig.data());
    } else {
        st = Tavel_LR34_10_1994_set_public_key(&s.s94, key.pub.data());
        if (st != 0) return fail("Tavel_LR34_10_1994_set_public_key", st);
        st = Tavel_LR34_10_1994_verify(&s.s94, hash, sig.data());
    }
    if (st == TAVEL_OK) return print_text("OK\n") ? kExitOk : kExitError;
    if (st >= TAVEL_SIG_MISMATCH && st <= TAVEL_SIG_SECOND_RANGE) {
        print_text(std::string(status_name(st)) + "\n");
        return kExitFailed;
    }
    return fail("verification", st);
}

int cmd_dh(int argc, char **argv) {
    static const OptionDef defs[] = {{"--key", true}, {"--peer", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    if (!args.positional.empty())
        return error("unexpected argument '%s'", args.positional[0].c_str());
    const std::string *path = args.get("--key");
    if (!path) return error("the option --key KEYFILE is required");
    const std::string *peer_hex = args.get("--peer");
    if (!peer_hex) return error("the option --peer HEX is required");
    KeyFile key;
    if (!key.load(*path, true)) return kExitError;
    std::vector<uint8_t> peer;
    std::string what = std::string("--peer (a ") + key.alg->name + " public key)";
    if (!parse_hex_arg(what.c_str(), *peer_hex, key.alg->public_len, peer)) return kExitError;

    Session s;
    std::vector<uint8_t> shared;
    int st;
    if (key.alg->alg == Alg::kGost2001) {
        if (!s.set_parms(*key.alg)) return kExitError;
        st = Tavel_LR34_10_2001_set_secret_key(&s.s01, key.secret.data());
        if (st != 0) return fail("Tavel_LR34_10_2001_set_secret_key", st);
        LCuPoint p = point_from(peer);
        LCuPoint out;
        std::memset(&out, 0, sizeof out);
        st = Tavel_LR34_10_2001_gen_mutual_key(&s.s01, &p, &out);
        if (st != 0) {
            wipe(&out, sizeof out);
            return fail("Tavel_LR34_10_2001_gen_mutual_key", st);
        }
        shared = point_bytes(out);
        wipe(&out, sizeof out);
    } else {
        // The group of the key's parameter set; the 256-bit secret is the exponent,
        // right-aligned in a p_len-byte number.
        const size_t n = static_cast<size_t>(key.alg->p_len);
        st = Tavel_LDH_PKA_set_parms(&s.dh, &s.rng, nullptr, key.alg->p_len, nullptr);
        if (st != 0) return fail("Tavel_LDH_PKA_set_parms", st);
        std::vector<uint8_t> x(n, 0);
        std::memcpy(x.data() + n - 32, key.secret.data(), 32);
        st = Tavel_LDH_PKA_set_secret_key(&s.dh, x.data());
        wipe(x);
        if (st != 0) return fail("Tavel_LDH_PKA_set_secret_key", st);
        shared.assign(n, 0);
        st = Tavel_LDH_PKA_gen_mutual_key(&s.dh, peer.data(), shared.data());
        if (st != 0) {
            wipe(shared);
            return fail("Tavel_LDH_PKA_gen_mutual_key", st);
        }
    }
    if (all_zero(shared.data(), shared.size())) {
        wipe(shared);
        return error("the library returned no shared value");
    }
    std::string line = hex_line(shared.data(), shared.size());
    wipe(shared);
    bool ok = print_text(line);
    wipe(line);
    return ok ? kExitOk : kExitError;
}

}  // namespace cli
