// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Passphrase-protected PKCS#8 (EncryptedPrivateKeyInfo, RFC 5958) in the one
// form that tavel and the OpenSSL GOST engine both read and write: PBES2
// (RFC 8018) with PBKDF2-HMAC-SHA256 and the GOST 28147-89 cipher of
// RFC 4357 (id-Gost28147-89: CFB under a named S-box, IV and S-box in its
// parameters), the words of key, IV and data little-endian as the engine has
// them.
#include <cstring>
#include <utility>

#include "cli.hpp"
#include "der.hpp"
#include "kdf.hpp"
#include "keyfile.hpp"
#include "params.hpp"
#include "passphrase.hpp"

namespace cli {
namespace {

using der::Bytes;

constexpr const char *kPbes2 = "1.2.840.113549.1.5.13";
constexpr const char *kPbkdf2 = "1.2.840.113549.1.5.12";
constexpr const char *kHmacSha256 = "1.2.840.113549.2.9";
constexpr const char *kHmacSha1 = "1.2.840.113549.2.7";
constexpr const char *kHmacStreebog256 = "1.2.643.7.1.1.4.1";
constexpr const char *kHmacStreebog512 = "1.2.643.7.1.1.4.2";
constexpr const char *kGost89 = "1.2.643.2.2.21";

constexpr uint32_t kWriteIterations = 200000;
constexpr uint32_t kMaxIterations = 100000000;
// The engine changes the key every 1024 bytes (CryptoPro key meshing); a key
// is far shorter, and longer contents are refused rather than misread.
constexpr size_t kMaxContent = 1024;

const char kConvert[] =
    "convert it with 'openssl pkcs8 -topk8 -v2 gost89 -v2prf hmacWithSHA256 -in KEY -out "
    "NEW.pem' (the GOST engine loaded)";

void swap_words(uint8_t *p, size_t n) {
    for (size_t i = 0; i + 4 <= n; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

// GOST 28147-89 CFB as the engine computes it: the library's words are
// big-endian, the engine's little-endian, so key, IV and data are swapped
// word by word (the data padded to whole blocks, which CFB allows: each byte
// depends only on those before it).
bool cfb_engine_form(const SboxInfo &sbox, const uint8_t key[32], const uint8_t iv[8],
                     bool decrypt, Bytes &data) {
    Bytes buf(data.size() + 8 - data.size() % 8, 0);
    std::memcpy(buf.data(), data.data(), data.size());
    uint8_t k[32], v[8];
    std::memcpy(k, key, 32);
    std::memcpy(v, iv, 8);
    swap_words(k, 32);
    swap_words(v, 8);
    swap_words(buf.data(), buf.size());
    G28147_1989_sbox box;
    fill_sbox(sbox, box);
    Random_ctx rng;
    G28147_1989_gamma_ofb_ctx ctx;
    std::memset(&rng, 0, sizeof rng);
    std::memset(&ctx, 0, sizeof ctx);
    int32_t n = static_cast<int32_t>(buf.size());
    int st = Tavel_G28147_1989_gamma_ofb_init(&ctx, &box, &rng, k, v);
    if (st == 0)
        st = decrypt ? Tavel_G28147_1989_gamma_ofb_decrypt(&ctx, buf.data(), buf.data(), n)
                     : Tavel_G28147_1989_gamma_ofb_encrypt(&ctx, buf.data(), buf.data(), n);
    Tavel_G28147_1989_gamma_ofb_clear(&ctx);
    wipe(&rng, sizeof rng);
    wipe(k, sizeof k);
    if (st != 0) {
        wipe(buf);
        return library_error("GOST 28147-89 CFB", st) == kExitOk;
    }
    swap_words(buf.data(), buf.size());
    std::memcpy(data.data(), buf.data(), data.size());
    wipe(buf);
    return true;
}

Bytes der_uint(uint32_t v) {
    Bytes b;
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!b.empty() || (v >> shift) != 0 || shift == 0) b.push_back(static_cast<uint8_t>(v >> shift));
    if (b[0] & 0x80) b.insert(b.begin(), 0);
    return der::tlv(der::kInteger, b);
}

bool read_uint(der::Reader &r, uint32_t &v) {
    der::Reader i{};
    if (!r.get(der::kInteger, i) || i.n == 0 || (i.p[0] & 0x80) || i.n > 5 ||
        (i.n == 5 && i.p[0] != 0))
        return false;
    v = 0;
    for (size_t k = 0; k < i.n; ++k) v = v << 8 | i.p[k];
    return true;
}

bool fail(const std::string &path, const std::string &why) {
    error("%s: %s", path.c_str(), why.c_str());
    return false;
}

}  // namespace

bool decrypt_pkcs8(const std::string &path, const Bytes &in, Bytes &plain) {
    der::Reader all{in.data(), in.size()}, top{}, alg{}, pbes{}, kdf{}, kdf_params{}, salt{},
        scheme{}, cipher_params{}, iv{}, data{};
    std::string oid;
    if (!all.get(der::kSequence, top) || !all.empty() || !top.get(der::kSequence, alg) ||
        !alg.get_oid(oid))
        return fail(path, "not an encrypted private key (malformed DER)");
    if (oid != kPbes2)
        return fail(path, "a key encrypted with " + oid + ", not PBES2; " + kConvert);
    std::string kdf_oid, prf = kHmacSha1, cipher, sbox_oid;
    uint32_t iterations = 0, key_len = 32;
    bool ok = alg.get(der::kSequence, pbes) && pbes.get(der::kSequence, kdf) &&
              kdf.get_oid(kdf_oid);
    if (ok && kdf_oid != kPbkdf2)
        return fail(path, "PBES2 with the key derivation " + kdf_oid + ", not PBKDF2; " +
                              kConvert);
    ok = ok && kdf.get(der::kSequence, kdf_params) && kdf_params.get(der::kOctetString, salt) &&
         read_uint(kdf_params, iterations);
    if (ok && !kdf_params.empty() && kdf_params.peek() == der::kInteger)
        ok = read_uint(kdf_params, key_len);
    if (ok && !kdf_params.empty()) {
        der::Reader prf_id{};
        ok = kdf_params.get(der::kSequence, prf_id) && prf_id.get_oid(prf);
    }
    ok = ok && pbes.get(der::kSequence, scheme) && scheme.get_oid(cipher);
    if (!ok) return fail(path, "malformed PBES2 parameters");
    if (prf != kHmacSha256) {
        const char *name = prf == kHmacSha1          ? "HMAC-SHA1"
                           : prf == kHmacStreebog512 ? "HMAC-GOST R 34.11-2012 (512 bit)"
                           : prf == kHmacStreebog256 ? "HMAC-GOST R 34.11-2012 (256 bit)"
                                                     : prf.c_str();
        return fail(path, std::string("PBKDF2 with ") + name +
                              ": tavel reads PBKDF2 with hmacWithSHA256 only; " + kConvert);
    }
    if (cipher != kGost89)
        return fail(path, "encrypted with " + cipher +
                              ", not GOST 28147-89: tavel reads keys encrypted with gost89; " +
                              kConvert);
    if (!scheme.get(der::kSequence, cipher_params) || !cipher_params.get(der::kOctetString, iv) ||
        iv.n != 8 || !cipher_params.get_oid(sbox_oid) || !top.get(der::kOctetString, data) ||
        !top.empty())
        return fail(path, "malformed GOST 28147-89 parameters or data");
    const SboxInfo *sbox = find_sbox(sbox_oid);
    if (!sbox || sbox == &cryptopro_hash_sbox())
        return fail(path, "unknown GOST 28147-89 parameters " + sbox_oid);
    if (key_len != 32 || iterations == 0 || iterations > kMaxIterations)
        return fail(path, "unsupported PBKDF2 key length or iteration count");
    if (data.n == 0 || data.n > kMaxContent)
        return fail(path, "the encrypted key is empty or longer than any GOST key");

    std::string pass;
    if (!read_passphrase(("the key file " + path).c_str(), false, pass)) return false;
    uint8_t key[32];
    pbkdf2_sha256(reinterpret_cast<const uint8_t *>(pass.data()), pass.size(), salt.p, salt.n,
                  iterations, key, sizeof key);
    wipe(pass);
    plain.assign(data.p, data.p + data.n);
    ok = cfb_engine_form(*sbox, key, iv.p, true, plain);
    wipe(key, sizeof key);
    // A wrong passphrase decrypts to bytes that are not a PrivateKeyInfo.
    der::Reader check{plain.data(), plain.size()}, body{};
    if (ok && !(check.get(der::kSequence, body) && check.empty())) {
        wipe(plain);
        return fail(path, "wrong passphrase (the key does not decrypt)");
    }
    if (!ok) wipe(plain);
    return ok;
}

bool encrypt_pkcs8(const Bytes &plain, std::string &pem_out) {
    std::string pass;
    if (!read_passphrase("the new key file", true, pass)) return false;
    uint8_t salt_iv[24];
    Random_ctx rng;
    std::memset(&rng, 0, sizeof rng);
    int st = Tavel_Random_Fill(&rng, salt_iv, sizeof salt_iv);
    wipe(&rng, sizeof rng);
    if (st != 0) {
        wipe(pass);
        return library_error("Tavel_Random_Fill", st) == kExitOk;
    }
    const uint8_t *salt = salt_iv, *iv = salt_iv + 16;
    uint8_t key[32];
    pbkdf2_sha256(reinterpret_cast<const uint8_t *>(pass.data()), pass.size(), salt, 16,
                  kWriteIterations, key, sizeof key);
    wipe(pass);
    const SboxInfo &sbox = *find_sbox("tc26-z");
    Bytes data = plain;
    bool ok = cfb_engine_form(sbox, key, iv, false, data);
    wipe(key, sizeof key);
    if (!ok) return false;
    Bytes kdf = der::tlv(
        der::kSequence,
        der::concat({der::oid(kPbkdf2),
                     der::tlv(der::kSequence,
                              der::concat({der::tlv(der::kOctetString, Bytes(salt, salt + 16)),
                                           der_uint(kWriteIterations),
                                           der::tlv(der::kSequence,
                                                    der::concat({der::oid(kHmacSha256),
                                                                 der::tlv(der::kNull, {})}))}))}));
    Bytes scheme = der::tlv(
        der::kSequence,
        der::concat({der::oid(kGost89),
                     der::tlv(der::kSequence,
                              der::concat({der::tlv(der::kOctetString, Bytes(iv, iv + 8)),
                                           der::oid(sbox.oid)}))}));
    Bytes alg = der::tlv(der::kSequence,
                         der::concat({der::oid(kPbes2),
                                      der::tlv(der::kSequence, der::concat({kdf, scheme}))}));
    Bytes body = der::tlv(der::kSequence, der::concat({alg, der::tlv(der::kOctetString, data)}));
    pem_out = der::pem("ENCRYPTED PRIVATE KEY", body);
    return true;
}

}  // namespace cli
