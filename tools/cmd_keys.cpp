// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Signature keys from the command line: tavel keygen, pubkey, sign, verify, dh.
#include <cstring>
#include <utility>

#include "cli.hpp"
#include "keyfile.hpp"
#include "params.hpp"
#include "passphrase.hpp"
#include "session.hpp"

namespace cli {
namespace {

bool print_text(const std::string &t) { return write_out(t.data(), t.size()) && finish_out(); }

int fail(const char *what, int st) { return library_error(what, st); }

// Hashes FILE (or standard input) for sign and verify with the key's digest
// parameters.
bool hash_data(const Args &args, const KeyFile &key, uint8_t hash[32]) {
    if (args.positional.size() > 1) {
        error("expects at most one FILE");
        return false;
    }
    if (!key.digest) {
        error("a GOST R 34.10-2012 key signs with the GOST R 34.11-2012 hash, which the "
              "library does not have");
        return false;
    }
    Input in;
    if (!in.open(args.positional.empty() ? "-" : args.positional[0])) return false;
    return hash_input(in, *key.digest, hash);
}

// The number that GOST R 34.10-2001 signs is the hash read little-endian (as
// the other GOST tools do); the library reads its argument big-endian.
void reverse32(uint8_t *h) {
    for (int i = 0; i < 16; ++i) std::swap(h[i], h[31 - i]);
}

// A signature given as 128 hex digits, or the name of a file holding the 64
// bytes (or their hex).
bool read_signature(const std::string &arg, std::vector<uint8_t> &sig) {
    if (from_hex(arg, sig)) {
        if (sig.size() == 64) return true;
        error("--sig: a signature is 64 bytes (128 hex digits), or the file that holds it");
        return false;
    }
    std::string text;
    if (!read_small_file(arg, text, nullptr)) return false;
    if (text.size() == 64) {
        sig.assign(text.begin(), text.end());
        return true;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() == 128 && from_hex(text, sig)) return true;
    error("%s: not a signature (64 bytes, or 128 hex digits)", arg.c_str());
    return false;
}

// The peer's public key of dh: a public key file, or hex as 'tavel pubkey --hex' prints it.
bool read_peer(const std::string &arg, const KeyFile &key, KeyFile &peer) {
    peer.alg = key.alg;
    peer.curve = key.curve;
    if (from_hex(arg, peer.pub)) {
        if (peer.pub.size() != key.alg->public_len)
            return error("--peer: a %s public key is %zu bytes (%zu hex digits), got %zu hex "
                         "digits",
                         key.alg->name, key.alg->public_len, 2 * key.alg->public_len,
                         arg.size()) == kExitOk;
        return peer.check_public("--peer");
    }
    if (!peer.load(arg, false)) return false;
    wipe(peer.secret);
    if (peer.alg != key.alg || peer.curve != key.curve)
        return error("%s: the peer's key is for other parameters (%s %s) than %s %s",
                     arg.c_str(), peer.alg->name, peer.curve ? peer.curve->name : "",
                     key.alg->name, key.curve ? key.curve->name : "") == kExitOk;
    return true;
}

}  // namespace

int cmd_keygen(int argc, char **argv) {
    static const OptionDef defs[] = {{"--alg", true},
                                     {"--curve", true},
                                     {"--out", true},
                                     {"--force", false},
                                     {"--show-secret", false},
                                     {"--encrypt", false},
                                     {"--pass-file", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    set_pass_file(args.get("--pass-file"));
    if (!args.positional.empty())
        return error("unexpected argument '%s'", args.positional[0].c_str());
    const std::string *alg_name = args.get("--alg");
    if (!alg_name) return error("the option --alg gost94-512|gost94-1024|gost2001 is required");
    const AlgInfo *alg = find_alg(*alg_name);
    if (!alg)
        return error("unknown algorithm '%s': expects gost94-512, gost94-1024 or gost2001",
                     alg_name->c_str());
    const CurveInfo *curve = nullptr;
    if (alg->alg == Alg::kGost2001) {
        const std::string *name = args.get("--curve");
        curve = find_curve(name ? *name : "cryptopro-a");
        if (!curve)
            return error("unknown curve '%s' (known: %s)", name->c_str(), curve_names().c_str());
    } else if (args.has("--curve")) {
        return error("--curve is only for --alg gost2001");
    }
    const std::string *out = args.get("--out");
    if (!out) return error("the option --out KEYFILE is required");
    if (*out == "-") return error("a secret key is never written to standard output");
    const bool encrypt = args.has("--encrypt");
    if (encrypt && alg->alg != Alg::kGost2001)
        return error("--encrypt is for gost2001 keys (passphrase-protected PKCS#8)");
    if (args.has("--pass-file") && !encrypt) return error("--pass-file is only used with --encrypt");

    Session s;
    if (!s.set_parms(*alg, curve)) return kExitError;
    KeyFile key;
    key.alg = alg;
    key.curve = curve;
    key.digest = curve ? (curve->signs ? &cryptopro_hash_sbox() : nullptr) : &test_sbox();
    key.pem = curve != nullptr;
    key.gost2012 = curve && !curve->signs;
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
    std::string text;
    if (encrypt) {
        if (!key.encrypted_text(text)) return kExitError;
    } else {
        text = key.text(true);
    }
    bool ok = write_new_file(*out, text, true, args.has("--force"));
    wipe(text);
    if (!ok) return kExitError;
    text = key.text(false);
    if (show) {
        text += "secret: ";
        append_hex(text, key.secret.data(), key.secret.size());
        text += "\n";
        if (!key.pem) text = key.text(true);
    }
    ok = print_text(text);
    wipe(text);
    return ok ? kExitOk : kExitError;
}

int cmd_pubkey(int argc, char **argv) {
    static const OptionDef defs[] = {
        {"--hex", false}, {"--out", true}, {"--force", false}, {"--show-secret", false}, {"--pass-file", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    set_pass_file(args.get("--pass-file"));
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
    static const OptionDef defs[] = {{"--key", true}, {"--out", true}, {"--force", false}, {"--pass-file", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    set_pass_file(args.get("--pass-file"));
    const std::string *path = args.get("--key");
    if (!path) return error("the option --key KEYFILE is required");
    const std::string *out = args.get("--out");
    if (args.has("--force") && !out) return error("--force is only used with --out");
    KeyFile key;
    if (!key.load(*path, true)) return kExitError;
    uint8_t hash[32];
    if (!hash_data(args, key, hash)) return kExitError;

    Session s;
    if (!s.set_parms(*key.alg, key.curve)) return kExitError;
    uint8_t sig[64] = {0};
    int st;
    if (key.alg->alg == Alg::kGost2001) {
        st = Tavel_LR34_10_2001_set_secret_key(&s.s01, key.secret.data());
        if (st != 0) return fail("Tavel_LR34_10_2001_set_secret_key", st);
        reverse32(hash);
        uint8_t rs[64];
        st = Tavel_LR34_10_2001_sign(&s.s01, hash, rs);
        if (st != 0) return fail("Tavel_LR34_10_2001_sign", st);
        // The byte form of RFC 4491 and the other tools: s, then r, big-endian.
        std::memcpy(sig, rs + 32, 32);
        std::memcpy(sig + 32, rs, 32);
    } else {
        st = Tavel_LR34_10_1994_set_secret_key(&s.s94, key.secret.data());
        if (st != 0) return fail("Tavel_LR34_10_1994_set_secret_key", st);
        st = Tavel_LR34_10_1994_sign(&s.s94, hash, sig);
        if (st != 0) return fail("Tavel_LR34_10_1994_sign", st);
    }
    if (all_zero(sig, sizeof sig)) return error("the library returned no signature");
    if (out && *out != "-")
        return write_new_file(*out, std::string(reinterpret_cast<char *>(sig), sizeof sig), false,
                              args.has("--force"))
                   ? kExitOk
                   : kExitError;
    if (out) return write_out(sig, sizeof sig) && finish_out() ? kExitOk : kExitError;
    return print_text(hex_line(sig, sizeof sig)) ? kExitOk : kExitError;
}

int cmd_verify(int argc, char **argv) {
    static const OptionDef defs[] = {{"--pub", true}, {"--sig", true}, {"--pass-file", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    set_pass_file(args.get("--pass-file"));
    const std::string *path = args.get("--pub");
    if (!path) return error("the option --pub PUBFILE is required");
    const std::string *sig_arg = args.get("--sig");
    if (!sig_arg) return error("the option --sig SIGFILE|HEX is required");
    std::vector<uint8_t> sig;
    if (!read_signature(*sig_arg, sig)) return kExitError;
    KeyFile key;
    if (!key.load(*path, false)) return kExitError;
    wipe(key.secret);  // only the public key is used
    uint8_t hash[32];
    if (!hash_data(args, key, hash)) return kExitError;

    Session s;
    if (!s.set_parms(*key.alg, key.curve)) return kExitError;
    int st;
    if (key.alg->alg == Alg::kGost2001) {
        LCuPoint q = point_from(key.pub.data());
        st = Tavel_LR34_10_2001_set_public_key(&s.s01, &q);
        if (st != 0) return fail("Tavel_LR34_10_2001_set_public_key", st);
        reverse32(hash);
        uint8_t rs[64];
        std::memcpy(rs, sig.data() + 32, 32);
        std::memcpy(rs + 32, sig.data(), 32);
        st = Tavel_LR34_10_2001_verify(&s.s01, hash, rs);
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

namespace {

// VKO GOST R 34.10-2001 (RFC 4357 section 5.2): the point (UKM * d) * Q of
// the peer's Q, as ukm * (d * Q); the key is the GOST R 34.11-94 hash
// (CryptoPro parameters) of x || y, each 32 bytes little-endian. ukm is the
// eight bytes read little-endian, 1 when zero.
bool vko(const KeyFile &key, const LCuPoint &shared, const std::vector<uint8_t> &ukm,
         uint8_t out[32]) {
    uint8_t m[32] = {0};
    for (int i = 0; i < 8; ++i) m[31 - i] = ukm[static_cast<size_t>(i)];
    if (all_zero(m, 32)) m[31] = 1;
    Session t;
    if (!t.set_parms(*key.alg, key.curve)) return false;
    int st = Tavel_LR34_10_2001_set_secret_key(&t.s01, m);
    LCuPoint k;
    std::memset(&k, 0, sizeof k);
    if (st == 0) st = Tavel_LR34_10_2001_gen_mutual_key(&t.s01, &shared, &k);
    if (st != 0) return fail("Tavel_LR34_10_2001_gen_mutual_key", st) == kExitOk;
    std::vector<uint8_t> xy = point_bytes(k);
    wipe(&k, sizeof k);
    uint8_t le[64];
    for (int i = 0; i < 32; ++i) {
        le[i] = xy[31 - static_cast<size_t>(i)];
        le[32 + i] = xy[63 - static_cast<size_t>(i)];
    }
    wipe(xy);
    bool ok = hash_bytes(cryptopro_hash_sbox(), le, sizeof le, out);
    wipe(le, sizeof le);
    return ok;
}

}  // namespace

int cmd_dh(int argc, char **argv) {
    static const OptionDef defs[] = {{"--key", true}, {"--peer", true}, {"--ukm", true}, {"--pass-file", true}};
    Args args;
    int rc = parse_command(argc, argv, defs, std::size(defs), args);
    if (rc >= 0) return rc;
    set_pass_file(args.get("--pass-file"));
    if (!args.positional.empty())
        return error("unexpected argument '%s'", args.positional[0].c_str());
    const std::string *path = args.get("--key");
    if (!path) return error("the option --key KEYFILE is required");
    const std::string *peer_arg = args.get("--peer");
    if (!peer_arg) return error("the option --peer PUBFILE|HEX is required");
    std::vector<uint8_t> ukm;
    const std::string *ukm_hex = args.get("--ukm");
    if (ukm_hex && !parse_hex_arg("--ukm", *ukm_hex, 8, ukm)) return kExitError;
    KeyFile key;
    if (!key.load(*path, true)) return kExitError;
    if (ukm_hex && key.alg->alg != Alg::kGost2001)
        return error("--ukm is for GOST R 34.10-2001 keys (VKO GOST R 34.10-2001)");
    KeyFile peer;
    if (!read_peer(*peer_arg, key, peer)) return kExitError;

    Session s;
    std::vector<uint8_t> shared;
    int st;
    if (key.alg->alg == Alg::kGost2001) {
        if (!s.set_parms(*key.alg, key.curve)) return kExitError;
        st = Tavel_LR34_10_2001_set_secret_key(&s.s01, key.secret.data());
        if (st != 0) return fail("Tavel_LR34_10_2001_set_secret_key", st);
        LCuPoint p = point_from(peer.pub.data());
        LCuPoint out;
        std::memset(&out, 0, sizeof out);
        st = Tavel_LR34_10_2001_gen_mutual_key(&s.s01, &p, &out);
        if (st != 0) {
            wipe(&out, sizeof out);
            return fail("Tavel_LR34_10_2001_gen_mutual_key", st);
        }
        if (ukm_hex) {
            shared.assign(32, 0);
            out.flags = 0;
            bool ok = vko(key, out, ukm, shared.data());
            wipe(&out, sizeof out);
            if (!ok) {
                wipe(shared);
                return kExitError;
            }
        } else {
            shared = point_bytes(out);
        }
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
        st = Tavel_LDH_PKA_gen_mutual_key(&s.dh, peer.pub.data(), shared.data());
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
