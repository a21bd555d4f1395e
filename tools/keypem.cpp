// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 keys as PEM PKCS#8 and SubjectPublicKeyInfo (RFC 4491):
// the algorithm id-GostR3410-2001 with the curve and digest parameter OIDs,
// the secret as 32 little-endian bytes in an OCTET STRING, the public key as
// an OCTET STRING of x || y, each 32 bytes little-endian, in the BIT STRING.
#include <algorithm>

#include "cli.hpp"
#include "der.hpp"
#include "keyfile.hpp"

namespace cli {
namespace {

constexpr const char *kGost2001 = "1.2.643.2.2.19";
constexpr const char *kGost2012_256 = "1.2.643.7.1.1.1.1";
constexpr const char *kGost94 = "1.2.643.2.2.20";

using der::Bytes;

// Reverses a 32-byte field between big- and little-endian.
void reverse_into(const uint8_t *from, uint8_t *to) {
    for (int i = 0; i < 32; ++i) to[i] = from[31 - i];
}

Bytes algorithm_id(const KeyFile &k) {
    Bytes params = der::oid(k.curve->oid);
    if (!k.gost2012)
        params = der::concat({params, der::oid(k.digest->oid)});
    else if (!k.digest_oid.empty())
        params = der::concat({params, der::oid(k.digest_oid.c_str())});
    return der::tlv(der::kSequence,
                    der::concat({der::oid(k.gost2012 ? kGost2012_256 : kGost2001),
                                 der::tlv(der::kSequence, params)}));
}

}  // namespace

namespace {
// Built in place, every buffer that holds the secret allocated once and
// wiped: no temporary copy of it is left in freed memory.
Bytes private_key_info(const KeyFile &k) {
    const Bytes alg = algorithm_id(k);
    Bytes inner(3 + alg.size() + 34, 0);
    inner[0] = der::kInteger;  // version 0
    inner[1] = 1;
    std::copy(alg.begin(), alg.end(), inner.begin() + 3);
    inner[3 + alg.size()] = der::kOctetString;
    inner[4 + alg.size()] = 32;
    reverse_into(k.secret.data(), inner.data() + 5 + alg.size());
    Bytes body = der::tlv(der::kSequence, inner);
    wipe(inner);
    return body;
}
}  // namespace

bool KeyFile::encrypted_text(std::string &out) const {
    Bytes body = private_key_info(*this);
    bool ok = encrypt_pkcs8(body, out);
    wipe(body);
    return ok;
}

std::string KeyFile::pem_text(bool with_secret) const {
    Bytes body;
    std::string out;
    if (with_secret) {
        body = private_key_info(*this);
        out = der::pem("PRIVATE KEY", body);
    } else {
        Bytes xy(64);
        reverse_into(pub.data(), xy.data());
        reverse_into(pub.data() + 32, xy.data() + 32);
        Bytes bits = der::concat({Bytes{0}, der::tlv(der::kOctetString, xy)});
        body = der::tlv(der::kSequence,
                        der::concat({algorithm_id(*this), der::tlv(der::kBitString, bits)}));
        out = der::pem("PUBLIC KEY", body);
    }
    wipe(body);
    return out;
}

bool KeyFile::parse_pem(const std::string &path, const std::string &text) {
    pem = true;
    std::string label;
    Bytes data;
    if (!der::unpem(text, label, data))
        return error("%s: not a key file (no well-formed PEM block)", path.c_str()) == kExitOk;
    const bool encrypted = label == "ENCRYPTED PRIVATE KEY";
    if (encrypted) {
        Bytes plain;
        bool ok = decrypt_pkcs8(path, data, plain);
        wipe(data);
        if (!ok) return false;
        data.swap(plain);
        label = "PRIVATE KEY";
    }
    const bool private_key = label == "PRIVATE KEY";
    if (!private_key && label != "PUBLIC KEY") {
        wipe(data);
        return error("%s: a PEM '%s' block, not a PRIVATE KEY or PUBLIC KEY", path.c_str(),
                     label.c_str()) == kExitOk;
    }
    std::string why;
    der::Reader all{data.data(), data.size()}, top{}, algid{}, params{}, key{};
    std::string alg_oid, curve_oid, digest_id;
    bool ok = all.get(der::kSequence, top) && all.empty();
    if (ok && private_key) {
        der::Reader version{};
        ok = top.get(der::kInteger, version) && version.n == 1 && version.p[0] == 0;
    }
    ok = ok && top.get(der::kSequence, algid) && algid.get_oid(alg_oid);
    if (!ok) why = "malformed DER";
    if (ok && alg_oid == kGost94) {
        ok = false;
        why = "a GOST R 34.10-94 key: tavel reads these only in its own key file format";
    } else if (ok && alg_oid != kGost2001 && alg_oid != kGost2012_256) {
        ok = false;
        why = "algorithm " + alg_oid + " is not GOST R 34.10-2001";
    }
    if (ok) {
        ok = algid.get(der::kSequence, params) && params.get_oid(curve_oid);
        if (ok && !params.empty() && params.peek() == der::kOid) ok = params.get_oid(digest_id);
        if (!ok) why = "malformed key parameters";
    }
    if (ok) {
        alg = find_alg("gost2001");
        curve = find_curve(curve_oid);
        if (!curve) {
            ok = false;
            why = "unknown curve " + curve_oid + " (known: " + curve_names() + ")";
        } else if (alg_oid == kGost2012_256) {
            gost2012 = true;
            digest_oid = digest_id;
            digest = nullptr;  // GOST R 34.11-2012: not in the library
        } else {
            digest = digest_id.empty() ? &cryptopro_hash_sbox() : find_sbox(digest_id);
            if (!digest || (digest != &cryptopro_hash_sbox() && digest != &test_sbox())) {
                ok = false;
                why = "unknown digest parameters " + digest_id;
            }
        }
    }
    if (ok && private_key) {
        ok = top.get(der::kOctetString, key);
        // The engine writes the 32 bytes little-endian; older writers wrap them
        // in an OCTET STRING (little-endian) or an INTEGER (big-endian).
        der::Reader inner = key, value{};
        secret.assign(32, 0);
        if (ok && key.n == 32) {
            reverse_into(key.p, secret.data());
        } else if (ok && inner.get(der::kOctetString, value) && inner.empty() && value.n == 32) {
            reverse_into(value.p, secret.data());
        } else if (ok && (inner = key, inner.get(der::kInteger, value)) && inner.empty() &&
                   value.n >= 1 && value.n <= 33 && !(value.p[0] & 0x80) &&
                   (value.n < 33 || value.p[0] == 0)) {
            size_t n = value.n == 33 ? 32 : value.n;
            std::copy(value.p + value.n - n, value.p + value.n, secret.data() + 32 - n);
        } else {
            ok = false;
            why = "the private key is not 32 bytes in a form tavel reads";
        }
    } else if (ok) {
        der::Reader inner{};
        ok = top.get(der::kBitString, key) && key.n >= 1 && key.p[0] == 0;
        if (ok) {
            der::Reader bits{key.p + 1, key.n - 1};
            ok = bits.get(der::kOctetString, inner) && bits.empty() && inner.n == 64;
        }
        if (ok) {
            pub.assign(64, 0);
            reverse_into(inner.p, pub.data());
            reverse_into(inner.p + 32, pub.data() + 32);
        } else {
            why = "the public key is not a 64-byte OCTET STRING";
        }
    }
    wipe(data);
    if (!ok) {
        wipe(secret);
        return error("%s: not a usable GOST key: %s%s", path.c_str(), why.c_str(),
                     encrypted ? " (or the passphrase is wrong)" : "") == kExitOk;
    }
    return true;
}

}  // namespace cli
